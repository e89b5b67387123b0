/*
 * Thins readings into a path of at most four points for each run of readings in one pixel column.
 * Readings gather in open_ until one falls in another column or starts a stroke; draw then appends
 * the finished column to closed_. path adds the open column to a copy, so closed_ never holds a
 * column that can still change.
 */
#include "LevelLine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

namespace {

constexpr std::size_t first = 0;
constexpr std::size_t lowest = 1;
constexpr std::size_t highest = 2;
constexpr std::size_t last = 3;

} // namespace

LevelLine::LevelLine(qint64 originMs, double pixelsPerMs)
    : originMs_(originMs)
    , pixelsPerMs_(pixelsPerMs) {
}

void LevelLine::add(qint64 atMs, double y, bool startsStroke) {
    const QPointF at(static_cast<double>(atMs - originMs_) * pixelsPerMs_, y);
    // At 0.01 pixels a millisecond, readings 120 and 190 ms after the origin lie at 1.2 and 1.9
    // and share column 1.
    const auto column = static_cast<qint64>(std::floor(at.x()));
    if (!hasOpen_ || startsStroke || column != open_.index) {
        if (hasOpen_) {
            draw(open_, closed_);
        }
        open_ = Column{column, startsStroke, {at, at, at, at}, {0, 0, 0, 0}, 1};
        hasOpen_ = true;
        return;
    }
    const int order = open_.count++;
    if (at.y() < open_.points[lowest].y()) {
        open_.points[lowest] = at;
        open_.order[lowest] = order;
    }
    if (at.y() > open_.points[highest].y()) {
        open_.points[highest] = at;
        open_.order[highest] = order;
    }
    open_.points[last] = at;
    open_.order[last] = order;
}

QPainterPath LevelLine::path() const {
    if (!hasOpen_) {
        return closed_;
    }
    auto whole = closed_;
    draw(open_, whole);
    return whole;
}

void LevelLine::draw(const Column& column, QPainterPath& path) {
    std::array kept{first, lowest, highest, last};
    // Drawn in order of arrival, so the line never runs back in time.
    std::sort(kept.begin(), kept.end(),
              [&](std::size_t a, std::size_t b) { return column.order[a] < column.order[b]; });
    bool moveFirst = column.startsStroke;
    int drawn = -1;
    for (const auto which : kept) {
        // One reading can fill several places: orders 0, 0, 2, 3 draw three points.
        if (column.order[which] == drawn) {
            continue;
        }
        drawn = column.order[which];
        if (std::exchange(moveFirst, false) || path.elementCount() == 0) {
            path.moveTo(column.points[which]);
        } else {
            path.lineTo(column.points[which]);
        }
    }
}

} // namespace quorvane
