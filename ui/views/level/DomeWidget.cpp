/*
 * Paints a round light and redraws it from two independent sources, a colour animation and a blink
 * timer. `setColour` aims the animation at a new target, each step lands in `shown_`, and
 * `paintEvent` draws with `shown_` and the blinker's current opacity. The setters never paint
 * directly: repaints come through the two signals connected in the constructor.
 */
#include "DomeWidget.h"

#include <QPainter>
#include <QRadialGradient>

namespace quorvane {

namespace {

const QColor unlit(0x24, 0x24, 0x24);

} // namespace

DomeWidget::DomeWidget(LiveLevelTiming timing, QWidget* parent)
    : QWidget(parent)
    , blinker_(timing.flashPhase)
    , target_(unlit)
    , shown_(unlit) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    fade_.setDuration(static_cast<int>(timing.colourChange.count()));
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.value<QColor>();
        update();
    });
    connect(&blinker_, &FlashBlinker::opacityChanged, this, qOverload<>(&QWidget::update));
}

void DomeWidget::setColour(const QColor& colour) {
    if (colour == target_) {
        return;
    }
    target_ = colour;
    fade_.stop();
    // The fade starts from the colour on screen, not from the old target, so a change made halfway
    // through a fade does not jump.
    fade_.setStartValue(shown_);
    fade_.setEndValue(target_);
    fade_.start();
}

void DomeWidget::setFlashing(bool flashing) {
    blinker_.setBlinking(flashing);
}

QSize DomeWidget::sizeHint() const {
    return {diameter + 2 * glowReach, diameter + 2 * glowReach};
}

void DomeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(blinker_.opacity());
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    constexpr double radius = diameter / 2.0;

    QRadialGradient glow(centre, radius + glowReach);
    auto glowColour = shown_;
    glowColour.setAlphaF(0.45f);
    auto glowEdge = shown_;
    glowEdge.setAlphaF(0);
    // With a radius of 42 and a reach of 16 the glow starts to fall off at 42 / 58, about 0.72,
    // which is the disc's rim. Both stops share one colour, so only the alpha changes.
    glow.setColorAt(radius / (radius + glowReach), glowColour);
    glow.setColorAt(1, glowEdge);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius + glowReach, radius + glowReach);

    painter.setBrush(shown_);
    painter.drawEllipse(centre, radius, radius);

    // The spot sits a little above the middle, as light falls on a dome from above.
    const QPointF spotCentre = centre - QPointF(0, radius * 0.18);
    QRadialGradient spot(spotCentre, radius * 0.7);
    spot.setColorAt(0, QColor(255, 255, 255, 80));
    spot.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(spot);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace quorvane
