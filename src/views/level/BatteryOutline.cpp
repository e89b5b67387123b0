/*
 * Paints a battery whose fill width and opacity are moved by two animations. Their callbacks write
 * shownPercent_ and fillOpacity_ and ask for a repaint, and paintEvent() only reads what they and
 * the setters left.
 */
#include "BatteryOutline.h"

#include "views/style/PulseAnimation.h"
#include "views/style/Style.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace quorvane {

namespace {

constexpr int slideMs = 500;
constexpr int pulsePeriodMs = 1600;
constexpr double pulseLowest = 0.3;

} // namespace

BatteryOutline::BatteryOutline(QWidget* parent)
    : QWidget(parent)
    , slide_(new QVariantAnimation(this))
    , pulse_(makePulseAnimation(this, pulsePeriodMs, pulseLowest, [this](double opacity) {
        fillOpacity_ = opacity;
        update();
    })) {
    setObjectName(QStringLiteral("batteryOutline"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    slide_->setDuration(slideMs);
    slide_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shownPercent_ = value.toDouble();
        update();
    });
}

void BatteryOutline::setLevel(double percent) {
    // The comparison is with the target and not the shown width, so repeating a level during a
    // slide does not restart it.
    if (percent == targetPercent_) {
        return;
    }
    targetPercent_ = percent;
    if (!isVisible()) {
        // Nobody would see the slide; start where the level is.
        slide_->stop();
        shownPercent_ = percent;
        update();
        return;
    }
    // A slide starts from the width shown now, so a level arriving midway causes no jump: at 60 on
    // the way from 40 to 80, a new level of 20 slides from 60 down to 20.
    slide_->stop();
    slide_->setStartValue(shownPercent_);
    slide_->setEndValue(percent);
    slide_->start();
}

void BatteryOutline::setCharging(bool charging) {
    // The pulse's running state doubles as the charging flag.
    if (charging == (pulse_->state() == QAbstractAnimation::Running)) {
        return;
    }
    if (charging) {
        pulse_->start();
    } else {
        pulse_->stop();
        // The pulse may stop at a faint moment, so full opacity is restored by hand.
        fillOpacity_ = 1.0;
        update();
    }
}

void BatteryOutline::setColours(QColor outline, QColor fill) {
    outline_ = outline;
    fill_ = fill;
    update();
}

QSize BatteryOutline::sizeHint() const {
    return {metrics::batteryWidth + metrics::batteryTipWidth, metrics::batteryHeight};
}

void BatteryOutline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int top = (height() - metrics::batteryHeight) / 2;
    const QRect body(0, top, metrics::batteryWidth, metrics::batteryHeight);
    // A 1-pixel outline inside the body's rectangle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(outline_);
    painter.drawRect(body.x(), body.y(), body.width(), 1);
    painter.drawRect(body.x(), body.bottom(), body.width(), 1);
    painter.drawRect(body.x(), body.y(), 1, body.height());
    painter.drawRect(body.right(), body.y(), 1, body.height());
    painter.drawRect(body.right() + 1, top + (metrics::batteryHeight - metrics::batteryTipHeight) / 2,
                     metrics::batteryTipWidth, metrics::batteryTipHeight);

    // One pixel of margin inside the outline.
    const QRectF inside(body.x() + 2, body.y() + 2, body.width() - 4, body.height() - 4);
    // If the inside were 20 pixels wide, 45 percent would fill 9 of them.
    const double fillWidth = inside.width() * std::clamp(shownPercent_, 0.0, 100.0) / 100.0;
    // Only the fill pulses; the outline and tip are already drawn by now.
    painter.setOpacity(fillOpacity_);
    painter.setBrush(fill_);
    painter.drawRect(QRectF(inside.topLeft(), QSizeF(fillWidth, inside.height())));
}

} // namespace quorvane
