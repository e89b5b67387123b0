/*
 * Plots recorded levels against time. rebuild() loads the whole span from the history, while
 * follow() appends just the fresh readings; both end in pointsChanged(), which corrects what
 * depends on the front of points_. Points are placed relative to endMs_, the right edge, but the
 * path in line_ has its own origin and is shifted when painted, so scrolling needs no new path. A
 * new size, span or scale top changes the path's coordinates and so needs rebuild().
 */
#include "LevelHistoryGraph.h"

#include "LevelTicks.h"
#include "history/LevelRecorder.h"
#include "views/i18n/Messages.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvane {

LevelHistoryGraph::LevelHistoryGraph(const LevelRecorder& recorder, QWidget* parent)
    : QWidget(parent)
    , recorder_(recorder) {
    setObjectName(QStringLiteral("levelHistoryGraph"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held, and hovering would pick
    // nothing.
    setMouseTracking(true);
    connect(&recorder, &LevelRecorder::recorded, this, [this] {
        follow();
        update();
    });
    rebuild();
}

QSize LevelHistoryGraph::sizeHint() const {
    return {320, preferredHeight};
}

void LevelHistoryGraph::setSpan(std::chrono::minutes span) {
    if (span_ != span) {
        span_ = span;
        // The index counts from the start of the old span, so it would point at another reading in
        // the new one.
        picked_.reset();
        rebuild();
        update();
    }
}

void LevelHistoryGraph::setDraft(const std::optional<DeviceConfig>& draft) {
    if (draft_ == draft) {
        return;
    }
    draft_ = draft;
    // Thresholds and colours are read from draft_ while painting, so only a new scale top, which
    // moves the line's y values, needs a rebuild.
    const double top = draft ? scaleTopDba(*draft) : 90.0;
    if (top != top_) {
        top_ = top;
        rebuild();
    }
    update();
}

std::optional<LevelSample> LevelHistoryGraph::picked() const {
    if (!picked_ || *picked_ >= points_.size()) {
        return std::nullopt;
    }
    return points_[*picked_].sample;
}

double LevelHistoryGraph::spanMs() const {
    return static_cast<double>(std::chrono::milliseconds(span_).count());
}

double LevelHistoryGraph::xOf(const QDateTime& time) const {
    return xOfMs(time.toMSecsSinceEpoch());
}

double LevelHistoryGraph::xOfMs(qint64 msecsSinceEpoch) const {
    const double before = static_cast<double>(endMs_ - msecsSinceEpoch);
    // With a width of 324 and a span of 10 minutes, a reading 5 minutes old lies at 320 * (1 -
    // 0.5) = 160. Times before the span come out negative, left of the widget.
    return (width() - rightInset) * (1 - before / spanMs());
}

double LevelHistoryGraph::yOf(double dba) const {
    // Levels beyond the scale are drawn on its edge. Since y grows downwards, a share of 1 is the
    // top row, y = 0.
    const double share = std::clamp((dba - scaleBottomDba) / (top_ - scaleBottomDba), 0.0, 1.0);
    return (height() - 1) * (1 - share);
}

void LevelHistoryGraph::rebuild() {
    const auto& history = recorder_.history();
    // The right edge is now; the newest reading sits there, give or take a poll.
    endMs_ = recorder_.now().toMSecsSinceEpoch();
    const auto fromMs = endMs_ - static_cast<qint64>(spanMs());
    points_ = history.pointsSince(QDateTime::fromMSecsSinceEpoch(fromMs, Qt::UTC));
    // The line starts at the beginning of the span and is scaled in pixels per millisecond.
    line_ = LevelLine(fromMs, (width() - rightInset) / spanMs());
    for (const auto& point : points_) {
        line_.add(point.sample.at.toMSecsSinceEpoch(), yOf(point.sample.dba), !point.joined);
    }
    // These two marks tell the next follow() which history the line came from and where its fresh
    // readings begin.
    seenGeneration_ = history.generation();
    seenReadings_ = history.figures().readings;
    pointsChanged(0);
}

void LevelHistoryGraph::follow() {
    const auto& history = recorder_.history();
    const auto nowMs = recorder_.now().toMSecsSinceEpoch();
    const auto fresh = history.figures().readings - seenReadings_;
    // The line is drawn afresh when the history started over, when more came than the ring holds,
    // when the clock went back, and now and then so that what scrolled out of sight is let go.
    const auto spanLength = static_cast<qint64>(spanMs());
    // The last test limits how much hidden line piles up: with a 10-minute span it holds once the
    // origin is over 11.25 minutes old, which is 75 seconds after the last rebuild.
    if (history.generation() != seenGeneration_ || fresh < 0 || fresh > history.size() || nowMs < endMs_ ||
        line_.originMs() < nowMs - spanLength - spanLength / 8) {
        rebuild();
        return;
    }
    endMs_ = nowMs;
    // The fresh readings are the last ones held: with 100 in the history and 3 fresh, indices 97
    // to 99 are added.
    for (auto index = history.size() - fresh; index < history.size(); ++index) {
        auto point = history.at(index);
        // With no point before it, the reading has nothing to be joined to and must start a
        // stretch.
        point.joined = point.joined && !points_.empty();
        line_.add(point.sample.at.toMSecsSinceEpoch(), yOf(point.sample.dba), !point.joined);
        points_.push_back(point);
    }
    seenReadings_ = history.figures().readings;
    const auto fromMs = endMs_ - spanLength;
    const auto shown = std::find_if(points_.begin(), points_.end(), [fromMs](const HistoryPoint& point) {
        return point.sample.at.toMSecsSinceEpoch() >= fromMs;
    });
    const auto dropped = static_cast<std::size_t>(shown - points_.begin());
    // Only points_ is trimmed. The line keeps its older part, out of sight at the left, until the
    // next rebuild.
    points_.erase(points_.begin(), shown);
    pointsChanged(dropped);
}

void LevelHistoryGraph::pointsChanged(std::size_t dropped) {
    if (!points_.empty()) {
        // The front point's predecessor is gone, so it now begins a stretch; otherwise a run cut
        // by the edge of the span would be missing from the count.
        points_.front().joined = false;
    }
    strokes_ = static_cast<int>(std::count_if(points_.begin(), points_.end(),
                                              [](const HistoryPoint& point) { return !point.joined; }));
    // The picked reading stays the one picked while older ones scroll out.
    if (picked_ && (*picked_ < dropped || *picked_ - dropped >= points_.size())) {
        // After 3 points are dropped, index 5 becomes 2, while index 2 was itself dropped and
        // loses the pick.
        picked_.reset();
    } else if (picked_) {
        *picked_ -= dropped;
    }
    setAccessibleDescription(picked() ? pointText(*picked()) : QString());
}

void LevelHistoryGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (draft_) {
        const std::array<std::pair<double, QString>, 4> bands{{
            {scaleBottomDba, draft_->colorGreen},
            {draft_->threshOrange, draft_->colorOrange},
            {draft_->threshRed, draft_->colorRed},
            {draft_->threshMax, draft_->colorMax},
        }};
        for (std::size_t index = 0; index < bands.size(); ++index) {
            const double from = bands[index].first;
            // A band ends where the next begins, and the last one at the scale top: with orange at
            // 60 and red at 70, the orange band covers 60 to 70. Equal or descending thresholds
            // leave nothing to fill.
            const double to = index + 1 < bands.size() ? bands[index + 1].first : top_;
            if (to <= from) {
                continue;
            }
            painter.fillRect(
                QRectF(QPointF(0, yOf(to)), QPointF(width(), yOf(from))),
                mixedColour(palette().color(QPalette::Base), QColor(bands[index].second), bandOpacity));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Text), 1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // Moving the painter to the origin's present x scrolls the whole path. The transform is reset
    // afterwards because the dot and the marker use widget coordinates.
    painter.translate(xOfMs(line_.originMs()), 0);
    painter.drawPath(line_.path());
    painter.resetTransform();
    if (!points_.empty()) {
        const auto& newest = points_.back().sample;
        painter.setBrush(palette().color(QPalette::Text));
        painter.drawEllipse(QPointF(xOf(newest.at), yOf(newest.dba)), 2.5, 2.5);
    }
    if (const auto sample = picked()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        const double x = xOf(sample->at);
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void LevelHistoryGraph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The path holds x and y values worked out for the old size.
    rebuild();
}

QString LevelHistoryGraph::pointText(const LevelSample& sample) const {
    return message("historyPoint",
                   {{u"time", locale().toString(sample.at.toLocalTime().time(), QLocale::LongFormat)},
                    {u"value", locale().toString(sample.dba, 'f', 1)}});
}

void LevelHistoryGraph::pick(std::optional<std::size_t> index, const QPoint& at) {
    // Moving the pointer about near one reading ends here, without showing the tooltip again.
    if (picked_ == index) {
        return;
    }
    picked_ = index;
    const auto sample = picked();
    const auto text = sample ? pointText(*sample) : QString();
    setAccessibleDescription(text);
    if (sample) {
        QToolTip::showText(mapToGlobal(at), text, this);
    } else {
        QToolTip::hideText();
    }
    update();
}

void LevelHistoryGraph::mouseMoveEvent(QMouseEvent* event) {
    if (points_.empty()) {
        return;
    }
    const double x = event->position().x();
    // Only the horizontal distance counts, and of two equally near readings the older is taken.
    const auto nearest = std::min_element(points_.begin(), points_.end(), [&](const auto& a, const auto& b) {
        return std::abs(xOf(a.sample.at) - x) < std::abs(xOf(b.sample.at) - x);
    });
    pick(static_cast<std::size_t>(nearest - points_.begin()), event->position().toPoint());
}

void LevelHistoryGraph::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // With keyboard focus the pick stays, so the arrow keys can go on from it.
    if (!hasFocus()) {
        pick(std::nullopt, {});
    }
}

void LevelHistoryGraph::keyPressEvent(QKeyEvent* event) {
    if (points_.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The size is unsigned, so the empty case has to be gone before 1 is subtracted.
    const std::size_t last = points_.size() - 1;
    std::optional<std::size_t> next;
    switch (event->key()) {
    case Qt::Key_Left:
        // With nothing picked, either arrow starts at the newest reading; at the ends the pick
        // stays put instead of wrapping round.
        next = picked_ ? (*picked_ > 0 ? *picked_ - 1 : 0) : last;
        break;
    case Qt::Key_Right:
        next = picked_ ? std::min(*picked_ + 1, last) : last;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    case Qt::Key_Escape:
        // Escape is used up only when it clears a pick; otherwise it goes on to QWidget, so that a
        // parent can act on it.
        if (picked_) {
            pick(std::nullopt, {});
            return;
        }
        [[fallthrough]];
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    const auto& sample = points_[*next].sample;
    pick(next, QPoint(static_cast<int>(xOf(sample.at)), static_cast<int>(yOf(sample.dba))));
}

bool LevelHistoryGraph::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Everything is painted; nothing behind it shows through, so a reading redraws the graph alone.
    keepOpaque(*this, *event);
    return handled;
}

void LevelHistoryGraph::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The colours are looked up at each paint, so the path can stay as it is.
        update();
    }
}

} // namespace quorvane
