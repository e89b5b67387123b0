/*
 * Paints a small status disc whose colour, glow and opacity follow one stored connection state. A
 * state change updates the style class, starts or stops the pulse and asks for a repaint; while
 * the pulse runs, its callback stores each new opacity and repaints. Painting only reads these
 * fields, so a setter that changes one must also call `update()`.
 */
#include "ConnectionDot.h"

#include "views/style/PulseAnimation.h"
#include "views/style/Style.h"
#include "views/style/ViewHelpers.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

namespace quorvane {

namespace {

constexpr int pulsePeriodMs = 1000;
constexpr double pulseLowest = 0.3;
const QColor offColour(0x5a, 0x5a, 0x5a);

QString classOf(ConnectionState state) {
    switch (state) {
    case ConnectionState::Connected:
        return QStringLiteral("dot dot-on");
    case ConnectionState::Connecting:
        return QStringLiteral("dot dot-pending");
    case ConnectionState::Disconnected:
        break;
    }
    // Reached for the disconnected state, and for a value outside the enumeration.
    return QStringLiteral("dot dot-off");
}

} // namespace

// The dark palette is in use until `setColours` gives another. `opacity_` is declared before
// `pulse_`, so it already has its value when the animation gets its callback.
ConnectionDot::ConnectionDot(QWidget* parent)
    : QWidget(parent)
    , colours_(ThemePalette::forTheme(u"dark"))
    , pulse_(makePulseAnimation(this, pulsePeriodMs, pulseLowest, [this](double opacity) {
        opacity_ = opacity;
        update();
    })) {
    setObjectName(QStringLiteral("connectionDot"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleClass(this, classOf(state_));
    // Its meaning is in the state text beside it.
    setAccessibleName(QString());
}

void ConnectionDot::setState(ConnectionState state) {
    if (state == state_) {
        return;
    }
    state_ = state;
    setStyleClass(this, classOf(state_));
    if (state_ == ConnectionState::Connecting) {
        pulse_->start();
    } else {
        pulse_->stop();
        // The pulse can stop anywhere in its cycle, so full opacity is put back by hand.
        opacity_ = 1.0;
    }
    update();
}

void ConnectionDot::setColours(const ThemePalette& colours) {
    colours_ = colours;
    update();
}

QSize ConnectionDot::sizeHint() const {
    // Room for the glow around the disc.
    const int side = metrics::dotDiameter + 2 * metrics::dotGlow;
    return {side, side};
}

void ConnectionDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Dividing by 2.0 keeps the half pixel: a diameter of 9 gives 4.5, not 4.
    const double radius = metrics::dotDiameter / 2.0;
    // This grey is fixed and does not follow the theme; only the accent and the warning colour
    // come from the palette.
    QColor fill = offColour;
    if (state_ == ConnectionState::Connected) {
        fill = colours_.accent;
        QRadialGradient glow(centre, radius + metrics::dotGlow);
        auto halo = colours_.accent;
        halo.setAlphaF(0.55);
        // The stop lies at the disc's edge as a fraction of the glow's full radius; with a glow as
        // wide as the radius it would be 0.5. The halo is even up to there, where the disc covers
        // it, and fades to nothing at the rim.
        glow.setColorAt(radius / (radius + metrics::dotGlow), halo);
        halo.setAlphaF(0.0);
        glow.setColorAt(1.0, halo);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius + metrics::dotGlow, radius + metrics::dotGlow);
    } else if (state_ == ConnectionState::Connecting) {
        fill = colours_.warning;
        painter.setOpacity(opacity_);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace quorvane
