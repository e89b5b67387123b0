/*
 * Keeps recent level readings in a ring for drawing, next to running totals that cover the
 * readings since the last reset, including those the ring has overwritten. A gap is only a flag,
 * which the next added reading consumes by not joining its predecessor.
 */
#include "LevelHistory.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

double LevelFigures::share(LevelName zone) const {
    if (readings == 0) {
        return 0;
    }
    // `perZone` is indexed by the enumerator's value, here and in add(), so the order of LevelName
    // matters.
    return static_cast<double>(perZone[static_cast<std::size_t>(zone)]) / static_cast<double>(readings);
}

LevelHistory::LevelHistory(qsizetype capacity)
    : capacity_(std::max<qsizetype>(1, capacity)) {
    ring_.reserve(static_cast<std::size_t>(capacity_));
}

qsizetype LevelHistory::capacityFor(std::chrono::milliseconds poll, std::chrono::minutes span) {
    const auto interval = std::max<qint64>(1, poll.count());
    const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
    // Rounds up so the whole span fits: 60 minutes at 7000 ms needs 514.3 readings and gives 515.
    return static_cast<qsizetype>((length + interval - 1) / interval);
}

void LevelHistory::add(const LevelSample& sample) {
    const auto slot = static_cast<std::size_t>((first_ + size_) % capacity());
    // Until the ring is first filled `first_` is 0, so the slot is at most one past the end. After
    // a reset the old elements are still there and are overwritten first.
    if (slot == ring_.size()) {
        ring_.push_back(HistoryPoint{sample, !gap_});
    } else {
        ring_[slot] = HistoryPoint{sample, !gap_};
    }
    if (size_ < capacity()) {
        ++size_;
    } else {
        first_ = (first_ + 1) % capacity();
        // The oldest point kept has no line coming to it.
        ring_[static_cast<std::size_t>(first_)].joined = false;
    }
    gap_ = false;

    ++figures_.readings;
    energy_ += std::pow(10.0, sample.dba / 10);
    // Averages energy, not decibels: 60 and 70 dB give about 67.4, not 65.
    figures_.leq = 10 * std::log10(energy_ / static_cast<double>(figures_.readings));
    if (!figures_.loudest || sample.dba > figures_.loudest->dba) {
        figures_.loudest = sample;
    }
    ++figures_.perZone[static_cast<std::size_t>(sample.zone)];
}

void LevelHistory::noteGap() {
    gap_ = true;
}

void LevelHistory::reset() {
    ++generation_;
    first_ = 0;
    size_ = 0;
    // Keeps the first reading of the new history from joining one that was forgotten.
    gap_ = true;
    energy_ = 0;
    figures_ = {};
}

const HistoryPoint& LevelHistory::at(qsizetype index) const {
    return ring_[static_cast<std::size_t>((first_ + index) % capacity())];
}

std::vector<HistoryPoint> LevelHistory::pointsSince(const QDateTime& from) const {
    std::vector<HistoryPoint> points;
    points.reserve(static_cast<std::size_t>(size_));
    for (qsizetype index = 0; index < size_; ++index) {
        const auto& point = at(index);
        if (point.sample.at >= from) {
            points.push_back(point);
        }
    }
    if (!points.empty()) {
        // Its predecessor is not in the result, so there is nothing to draw a line from.
        points.front().joined = false;
    }
    return points;
}

} // namespace quorvane
