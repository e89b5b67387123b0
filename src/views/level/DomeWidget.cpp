#include "DomeWidget.h"

#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

namespace quorvane {

namespace {

constexpr double glowAlpha = 0.45;
constexpr int litSpotAlpha = 80;
// Unlit, the spot is a faint sheen on the grey, not a grey smudge.
constexpr int unlitSpotAlpha = 24;

} // namespace

const QColor DomeWidget::unlitColour(0x24, 0x24, 0x24);

DomeWidget::DomeWidget(LiveLevelTiming timing, QWidget* parent)
    : QWidget(parent)
    , blinker_(timing.flashPhase, *this, FlashBlinker::Start::Leads)
    , target_(unlitColour)
    , shown_(unlitColour) {
    setFixedSize(sizeHint());
    fade_.setDuration(static_cast<int>(timing.colourChange.count()));
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double share = value.toDouble();
        shown_ = share >= 1 ? target_ : mixedColour(fadeStart_, target_, share);
        shownLight_ = fadeStartLight_ + share * (targetLight_ - fadeStartLight_);
        drawn_ = QPixmap();
        update();
    });
    connect(&blinker_, &FlashBlinker::opacityChanged, this, qOverload<>(&QWidget::update));
}

void DomeWidget::setColour(const std::optional<QColor>& colour) {
    const auto target = colour.value_or(unlitColour);
    const double light = colour ? 1 : 0;
    if (target == target_ && light == targetLight_) {
        return;
    }
    target_ = target;
    targetLight_ = light;
    fade_.stop();
    fadeStart_ = shown_;
    fadeStartLight_ = shownLight_;
    fade_.start();
}

void DomeWidget::setFlashing(bool flashing) {
    blinker_.setBlinking(flashing);
}

QSize DomeWidget::sizeHint() const {
    return {diameter + 2 * glowReach, diameter + 2 * glowReach};
}

bool DomeWidget::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    const auto type = event->type();
    // The dome draws the card's surface under itself, so a flash redraws the dome alone and not
    // the card, the column and the window behind it.
    keepOpaque(*this, *event);
    if (type == QEvent::PaletteChange) {
        drawn_ = QPixmap();
    }
    return handled;
}

void DomeWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    // A flash only changes the opacity, so the dome itself is drawn once per colour, at the
    // density of what it is painted on (the screen, or a picture of the window).
    const qreal density = painter.paintEngine()->paintDevice()->devicePixelRatioF();
    if (drawn_.isNull() || drawn_.devicePixelRatio() != density) {
        drawn_ = QPixmap(size() * density);
        drawn_.setDevicePixelRatio(density);
        drawn_.fill(Qt::transparent);
        QPainter dome(&drawn_);
        drawDome(dome);
    }
    painter.setOpacity(blinker_.opacity());
    painter.drawPixmap(0, 0, drawn_);
}

void DomeWidget::drawDome(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    constexpr double radius = diameter / 2.0;

    if (shownLight_ > 0) {
        QRadialGradient glow(centre, radius + glowReach);
        auto glowColour = shown_;
        glowColour.setAlphaF(static_cast<float>(glowAlpha * shownLight_));
        auto glowEdge = shown_;
        glowEdge.setAlphaF(0);
        glow.setColorAt(radius / (radius + glowReach), glowColour);
        glow.setColorAt(1, glowEdge);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius + glowReach, radius + glowReach);
    }

    // Under a rim the disc ends half a pixel inside it, so no dark edge shows beyond the rim.
    const double discRadius = radius - 0.5 * (1 - shownLight_);
    painter.setBrush(shown_);
    painter.drawEllipse(centre, discRadius, discRadius);

    // The spot sits a little above the middle, as light falls on a dome from above.
    const QPointF spotCentre = centre - QPointF(0, radius * 0.18);
    QRadialGradient spot(spotCentre, radius * 0.7);
    const int spotAlpha =
        static_cast<int>(std::lround(unlitSpotAlpha + shownLight_ * (litSpotAlpha - unlitSpotAlpha)));
    spot.setColorAt(0, QColor(255, 255, 255, spotAlpha));
    spot.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(spot);
    painter.drawEllipse(centre, discRadius, discRadius);

    // Off, the rim is the window's line colour, as the cards' borders are; it fades as the light
    // comes on.
    if (shownLight_ < 1) {
        auto rim = palette().color(QPalette::Mid);
        rim.setAlphaF(static_cast<float>(1 - shownLight_));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(rim, 1));
        painter.drawEllipse(centre, radius - 0.5, radius - 0.5);
    }
}

} // namespace quorvane
