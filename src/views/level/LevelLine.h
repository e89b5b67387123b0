#pragma once

#include <QPainterPath>
#include <QPointF>

#include <array>

namespace quorvane {

// The history graph's line in the graph's pixels, anchored to a time rather than to the right
// edge: a reading's x is how long after `originMs` it came, so a new reading adds to the path and
// the line moves left by a translation when painted. The readings of one pixel column go in as
// that column's first, lowest, highest and last: the same pixels as all of them, for a path a few
// points a column long however many readings an hour holds.
class LevelLine {
public:
    LevelLine() = default;
    LevelLine(qint64 originMs, double pixelsPerMs);

    qint64 originMs() const { return originMs_; }
    // `startsStroke`: no line comes to the reading from the one before.
    void add(qint64 atMs, double y, bool startsStroke);
    // The whole line, the newest column included.
    QPainterPath path() const;

private:
    struct Column {
        qint64 index = 0;
        bool startsStroke = false;
        // First, lowest, highest and last, each with its place among the column's readings.
        std::array<QPointF, 4> points{};
        std::array<int, 4> order{};
        int count = 0;
    };

    static void draw(const Column& column, QPainterPath& path);

    qint64 originMs_ = 0;
    double pixelsPerMs_ = 0;
    QPainterPath closed_;
    Column open_;
    bool hasOpen_ = false;
};

} // namespace quorvane
