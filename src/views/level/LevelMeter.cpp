/*
 * Draws a level as a needle over three coloured zones with a labelled scale below. setThresholds
 * fixes the scale and the ticks, and setLevel turns a level into a target in per cent of the
 * track. advanceGlide then moves the shown position towards that target, repaints the strip
 * between and sets the single-shot timer for its own next call, until the glide's time is up.
 * Painting, repainting and the search for the next pixel share needleRect, so they agree on which
 * pixels the needle covers.
 */
#include "LevelMeter.h"

#include "views/i18n/MessageCatalogue.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

const QColor greenZone(0x2f, 0x9e, 0x63);
const QColor orangeZone(0xd8, 0x91, 0x2f);
const QColor redZone(0xd1, 0x49, 0x3d);

QFont tickFont(const QFont& base) {
    auto font = base;
    font.setPixelSize(LevelMeter::tickFontPixels);
    return font;
}

} // namespace

LevelMeter::LevelMeter(LiveLevelTiming timing, QWidget* parent)
    : QWidget(parent)
    , glideLength_(timing.needleGlide) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    glideTimer_.setSingleShot(true);
    glideTimer_.setTimerType(Qt::PreciseTimer);
    connect(&glideTimer_, &QTimer::timeout, this, &LevelMeter::advanceGlide);
}

// The test for empty ticks makes the first call lay out the scale even when the draft equals the
// members' starting values. The members are set before layoutScale, which reads them.
void LevelMeter::setThresholds(const DeviceConfig& draft, const QString& unit) {
    // Called with every change of the store, a reading included; the scale rarely moves.
    if (draft.threshOrange == threshOrange_ && draft.threshRed == threshRed_ &&
        draft.threshMax == threshMax_ && scaleTopDba(draft) == top_ && unit == unit_ && !ticks_.isEmpty()) {
        return;
    }
    threshOrange_ = draft.threshOrange;
    threshRed_ = draft.threshRed;
    threshMax_ = draft.threshMax;
    top_ = scaleTopDba(draft);
    unit_ = unit;
    layoutScale();
    update();
}

void LevelMeter::setLevel(std::optional<double> levelDba) {
    // Positions are compared rather than levels. On a scale that ends at 90, 95 and 100 dBA both
    // give 100 per cent, so going from one to the other moves nothing.
    const auto target = levelDba ? std::optional(meterPosition(*levelDba, top_)) : std::nullopt;
    if (target == needleTarget_) {
        return;
    }
    // Has to be read before the target is overwritten. A needle that was hidden appears at its
    // level at once, since it has no place to glide from.
    const bool appearing = !needleTarget_.has_value();
    needleTarget_ = target;
    glideTimer_.stop();
    if (target && !appearing && glideLength_.count() > 0) {
        // Starts from where the needle is drawn now, so a level that arrives in mid-glide turns
        // the needle without a jump.
        glideFrom_ = needleShown_;
        glideClock_.start();
        advanceGlide();
        return;
    }
    needleShown_ = target.value_or(0);
    update();
}

void LevelMeter::advanceGlide() {
    if (!needleTarget_) {
        return;
    }
    const auto elapsed = std::chrono::milliseconds(glideClock_.elapsed());
    const double progress = std::min(1.0, static_cast<double>(elapsed.count()) / glideLength_.count());
    const QRect before = needleRect(needleShown_);
    needleShown_ = glideFrom_ + (*needleTarget_ - glideFrom_) * glideCurve_.valueForProgress(progress);
    // Only the strip the needle crosses is redrawn.
    if (const QRect after = needleRect(needleShown_); after != before) {
        update(before.united(after));
    }
    if (progress >= 1) {
        return;
    }
    constexpr auto frame = std::chrono::milliseconds(16);
    // The wait is counted from the elapsed time. If 50 ms have passed and the next pixel is due at
    // 90, it is 40 ms; if it is due at 55, the 5 ms are raised to one frame.
    glideTimer_.start(std::max(frame, nextPixelAt() - elapsed));
}

std::chrono::milliseconds LevelMeter::nextPixelAt() const {
    // The curve only ever moves forward, so the moment is found by halving the rest of the glide.
    const QRect now = needleRect(needleShown_);
    double reached = static_cast<double>(glideClock_.elapsed()) / glideLength_.count();
    double later = 1;
    // Twelve halvings narrow the moment to 1/4096 of what is left, under 0.1 ms for a glide of
    // 300. If the needle leaves its pixels no more, later stays 1 and the timer next fires at the
    // end of the glide.
    for (int step = 0; step < 12; ++step) {
        const double middle = (reached + later) / 2;
        const double shown =
            glideFrom_ + (*needleTarget_ - glideFrom_) * glideCurve_.valueForProgress(middle);
        (needleRect(shown) == now ? reached : later) = middle;
    }
    return std::chrono::milliseconds(static_cast<qint64>(std::ceil(later * glideLength_.count())));
}

QRect LevelMeter::needleRect(double shownPercent) const {
    const double width = this->width();
    const double centre = shownPercent / 100 * width;
    // Keeps the whole needle inside the widget: at a width of 200, 0 per cent starts at pixel 0,
    // 50 at 99 and 100 at 197. The inner maximum keeps the upper bound from falling below the
    // lower one, which std::clamp does not allow, when the widget is narrower than the needle.
    const double left = std::clamp(centre - needleWidth / 2.0, 0.0, std::max(0.0, width - needleWidth));
    return {static_cast<int>(std::lround(left)), 0, needleWidth, trackHeight + 2 * needleOverhang};
}

void LevelMeter::layoutScale() {
    const auto number = [this](double value) { return formatNumber(locale(), value, 0); };
    // Listed from bottom to top as layoutTicks expects. The two ends are marked so that a
    // threshold close to them gives way.
    const QList<LevelTick> ticks{
        {scaleBottomDba, number(scaleBottomDba), true}, {threshOrange_, number(threshOrange_), false},
        {threshRed_, number(threshRed_), false},        {threshMax_, number(threshMax_), false},
        {top_, number(top_) + u' ' + unit_, true},
    };
    const double top = top_;
    ticks_ = layoutTicks(ticks, [top](double value) { return meterPosition(value, top); });
}

QSize LevelMeter::sizeHint() const {
    return {320, minimumSizeHint().height()};
}

QSize LevelMeter::minimumSizeHint() const {
    // The height is 32 pixels: the track runs from 3 to 13, the gap to 18 and the labels to 32.
    // The needle's lower overhang ends at 16, inside the gap.
    return {120, needleOverhang + trackHeight + scaleGap + scaleHeight};
}

bool LevelMeter::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The meter draws the card's surface under itself, so the needle's glide redraws the meter
    // alone and not the card, the column and the window behind it.
    keepOpaque(*this, *event);
    return handled;
}

void LevelMeter::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        layoutScale();
        update();
    }
    QWidget::changeEvent(event);
}

void LevelMeter::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    const double width = this->width();
    const QRectF track(0, needleOverhang, width, trackHeight);
    painter.fillRect(track, palette().color(QPalette::Base));

    const auto x = [&](double level) { return meterPosition(level, top_) / 100 * width; };
    // The zones lie side by side, each as wide as its thresholds are apart; one whose end lies
    // before its start has no width, and what runs past the track's end is cut off.
    double left = 0;
    const auto zone = [&](double from, double to, const QColor& colour) {
        const double zoneWidth = std::min(std::max(0.0, to - from), width - left);
        painter.fillRect(QRectF(left, track.top(), zoneWidth, track.height()),
                         mixedColour(palette().color(QPalette::Base), colour, zoneOpacity));
        left += zoneWidth;
    };
    // With the orange threshold at 60, the red at 75 and the top at 90, the zones take 50, 25 and
    // 25 per cent of the track.
    zone(0, x(threshOrange_), greenZone);
    zone(x(threshOrange_), x(threshRed_), orangeZone);
    zone(x(threshRed_), width, redZone);

    if (needleTarget_) {
        painter.fillRect(needleRect(needleShown_), palette().color(QPalette::Text));
    }

    const double scaleTop = track.bottom() + scaleGap;
    // The needle's strip ends above the labels, so a repaint during a glide leaves here without
    // laying out any text.
    if (event->rect().bottom() < scaleTop) {
        return;
    }
    painter.setFont(tickFont(font()));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    for (qsizetype index = 0; index < ticks_.size(); ++index) {
        const auto& tick = ticks_[index];
        const double at = x(tick.value);
        const double textWidth = painter.fontMetrics().horizontalAdvance(tick.label);
        double left = at - textWidth / 2;
        // The first label starts at its tick and the last ends at it, so neither runs over the
        // widget's edge; those between are centred.
        if (index == 0) {
            left = at;
        } else if (index == ticks_.size() - 1) {
            left = at - textWidth;
        }
        painter.drawText(QRectF(left, scaleTop, textWidth + 1, scaleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         tick.label);
    }
}

} // namespace quorvane
