/*
 * Paints a rainbow band with a round thumb over a QSlider and handles the left button itself,
 * while keys, range and valueChanged stay with the base class. Presses and drags become values
 * through valueAt, the reverse of thumbCentre. Both use the same inset, so within its travel the
 * thumb's centre follows the pointer.
 */
#include "ColourPickerHueSlider.h"

#include "HsvColour.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace quorvane {

namespace {

constexpr int maximumHue = 360;
// Half a thumb is kept free at each end, so the thumb is drawn whole at the lowest and highest
// hue.
constexpr int travelInset = ColourPickerHueSlider::thumbDiameter / 2;

} // namespace

ColourPickerHueSlider::ColourPickerHueSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("hueSlider"));
    // Hues 0 and 360 are both red but stay separate values, which lets the thumb rest at either
    // end of the band.
    setRange(0, maximumHue);
    setSingleStep(1);
    setPageStep(15);
    // The band is drawn here, not by the style sheet's slider rules, whose height would win over
    // a fixed one.
    setStyleSheet(QStringLiteral("QSlider { min-height: %1px; max-height: %1px; }").arg(thumbDiameter));
    setFixedHeight(thumbDiameter);
    setFocusPolicy(Qt::StrongFocus);
}

QPointF ColourPickerHueSlider::thumbCentre() const {
    const double travel = width() - 2 * travelInset;
    // The part of the range covered so far: hue 90 gives 90 / 360 = 0.25 of the travel.
    const double share = static_cast<double>(value() - minimum()) / (maximum() - minimum());
    return {travelInset + share * travel, height() / 2.0};
}

QSize ColourPickerHueSlider::sizeHint() const {
    return {maximumHue / 2, thumbDiameter};
}

QSize ColourPickerHueSlider::minimumSizeHint() const {
    return {4 * thumbDiameter, thumbDiameter};
}

void ColourPickerHueSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF band(0, (height() - bandHeight) / 2.0, width(), bandHeight);
    QLinearGradient rainbow(band.topLeft(), band.topRight());
    // Red, yellow, green, cyan, blue, magenta and red again, at even steps of 60 degrees.
    for (int sixth = 0; sixth <= 6; ++sixth) {
        rainbow.setColorAt(sixth / 6.0, QColor(hsvToHex(sixth * 60.0, 1, 1)));
    }
    painter.fillRect(band, rainbow);

    const auto centre = thumbCentre();
    constexpr double outer = thumbDiameter / 2.0;
    if (hasFocus()) {
        // A pen two pixels wide, centred one pixel inside the edge, fills the outermost two
        // pixels. The discs below shrink by the same two, so the focused thumb keeps its overall
        // size.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, outer - 1, outer - 1);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawEllipse(centre, outer - (hasFocus() ? 2 : 0), outer - (hasFocus() ? 2 : 0));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, outer - (hasFocus() ? 3 : 1), outer - (hasFocus() ? 3 : 1));
    painter.setBrush(QColor(hsvToHex(value(), 1, 1)));
    painter.drawEllipse(centre, outer - (hasFocus() ? 5 : 3), outer - (hasFocus() ? 5 : 3));
}

void ColourPickerHueSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // The base class does not see this press, so the pressed state is set by hand; it also makes
    // the slider emit sliderPressed here and sliderReleased when the drag ends.
    setSliderDown(true);
    // The thumb jumps straight to the pointer instead of moving by a page step.
    setValue(valueAt(event->position().x()));
}

void ColourPickerHueSlider::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        setValue(valueAt(event->position().x()));
    }
}

void ColourPickerHueSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        setSliderDown(false);
    }
}

int ColourPickerHueSlider::valueAt(double x) const {
    // At least 1, because a widget no wider than the thumb would otherwise divide by zero or a
    // negative travel.
    const double travel = std::max(1, width() - 2 * travelInset);
    // A pointer dragged past either end stays at that end; one halfway along the travel gives 0.5
    // and so hue 180.
    const double share = std::clamp((x - travelInset) / travel, 0.0, 1.0);
    return minimum() + static_cast<int>(std::lround(share * (maximum() - minimum())));
}

} // namespace quorvane
