#pragma once

#include "LevelCsv.h"

#include <array>
#include <chrono>
#include <optional>
#include <vector>

namespace quorvane {

// The figures of a lesson: since connecting, or since the last reset.
struct LevelFigures {
    qint64 readings = 0;
    // The equivalent continuous level: 10·log10 of the mean of 10^(L/10) over the readings.
    std::optional<double> leq;
    std::optional<LevelSample> loudest;
    // Readings in each zone, in the order green, orange, red, max.
    std::array<qint64, 4> perZone{};

    // The share of the readings that fell in `zone`, 0..1; 0 without readings.
    double share(LevelName zone) const;

    friend bool operator==(const LevelFigures&, const LevelFigures&) = default;
};

// A reading as the graph draws it: `joined` when the line comes to it from the reading before,
// false after a gap (the link lost, the level not ready, a poll missed).
struct HistoryPoint {
    LevelSample sample;
    bool joined = false;

    friend bool operator==(const HistoryPoint&, const HistoryPoint&) = default;
};

// The level readings of the last hour at most, in a ring of fixed size (memory stays flat over a
// school day), and the figures since the last reset, which the ring does not bound.
class LevelHistory {
public:
    static constexpr std::chrono::minutes longestSpan{60};

    explicit LevelHistory(qsizetype capacity);
    // Room for `span` of readings one `poll` apart.
    static qsizetype capacityFor(std::chrono::milliseconds poll, std::chrono::minutes span = longestSpan);

    // The reading joins the one before unless a gap was noted since.
    void add(const LevelSample& sample);
    void noteGap();
    // Forgets the readings and the figures.
    void reset();

    qsizetype size() const { return size_; }
    qsizetype capacity() const { return capacity_; }
    // 0 is the oldest point kept.
    const HistoryPoint& at(qsizetype index) const;
    // The points from `from` on, oldest first.
    std::vector<HistoryPoint> pointsSince(const QDateTime& from) const;
    const LevelFigures& figures() const { return figures_; }
    // Changes each time the history starts afresh.
    quint64 generation() const { return generation_; }

private:
    qsizetype capacity_;
    // Grows to the capacity as readings come, so an hour's room costs memory only once used.
    std::vector<HistoryPoint> ring_;
    qsizetype first_ = 0;
    qsizetype size_ = 0;
    bool gap_ = true;
    double energy_ = 0; // the sum of 10^(L/10)
    LevelFigures figures_;
    quint64 generation_ = 0;
};

} // namespace quorvane
