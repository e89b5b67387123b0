/*
 * Draws the saturation and value plane of one hue and turns pointer positions and keys into picks
 * on it. Pointer events go through pickAt, which converts a point into two shares, while keys call
 * pick directly; pick limits, stores, repaints and emits. An owner may answer the signal with
 * setColour, which emits nothing and so cannot start a loop. Painting, the ring and the pointer
 * mapping all start from fieldRect, so they stay aligned.
 */
#include "ColourPickerField.h"

#include "HsvColour.h"
#include "views/style/ViewHelpers.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace quorvane {

namespace {

constexpr double keyStep = 0.01;
constexpr double largeKeyStep = 0.1;

} // namespace

ColourPickerField::ColourPickerField(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("colourField"));
    // Room for the ring on every side: 234 by 144 pixels.
    setFixedSize(sizeHint());
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ColourPickerField::setColour(double hue, double saturation, double value) {
    // An owner handing back the values just picked matches exactly and causes no second repaint.
    if (hue == hue_ && saturation == saturation_ && value == value_) {
        return;
    }
    hue_ = hue;
    saturation_ = saturation;
    value_ = value;
    update();
}

QRect ColourPickerField::fieldRect() const {
    return {ringOverflow, ringOverflow, fieldWidth, fieldHeight};
}

QPointF ColourPickerField::ringCentre() const {
    const auto field = fieldRect();
    // Value runs against y, since y grows downwards: saturation 0.5 and value 1 give x = 7 + 110 =
    // 117 and y = 7, on the top edge.
    return {field.left() + saturation_ * field.width(), field.top() + (1 - value_) * field.height()};
}

QSize ColourPickerField::sizeHint() const {
    return {fieldWidth + 2 * ringOverflow, fieldHeight + 2 * ringOverflow};
}

void ColourPickerField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto field = fieldRect();

    QLinearGradient acrossToHue(field.topLeft(), field.topRight());
    acrossToHue.setColorAt(0, Qt::white);
    acrossToHue.setColorAt(1, QColor(hsvToHex(hue_, 1, 1)));
    painter.fillRect(field, acrossToHue);
    // Black whose opacity grows as the value falls, laid over the white-to-hue mix, scales that
    // mix by the value. This is how HSV darkens a colour, so the two gradients give the whole
    // plane.
    QLinearGradient downToBlack(field.topLeft(), field.bottomLeft());
    downToBlack.setColorAt(0, Qt::transparent);
    downToBlack.setColorAt(1, Qt::black);
    painter.fillRect(field, downToBlack);

    // The line border, or the accent while the keyboard works on the field.
    painter.setPen(QPen(palette().color(hasFocus() ? QPalette::Highlight : QPalette::Mid), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(field).adjusted(-0.5, -0.5, 0.5, 0.5));

    painter.setRenderHint(QPainter::Antialiasing);
    const auto centre = ringCentre();
    // Three discs drawn over each other with radii 7, 6 and 4 leave a dark rim of one pixel, a
    // white ring of two and the current colour inside.
    constexpr double outer = ringDiameter / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawEllipse(centre, outer, outer);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, outer - 1, outer - 1);
    painter.setBrush(QColor(hsvToHex(hue_, saturation_, value_)));
    painter.drawEllipse(centre, outer - 3, outer - 3);
}

void ColourPickerField::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    pickAt(event->position());
}

void ColourPickerField::mouseMoveEvent(QMouseEvent* event) {
    // The held button is checked too, so a move without it picks nothing even if dragging_ is
    // still set. Points outside the field are fine, as pick limits them.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        pickAt(event->position());
    }
}

void ColourPickerField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
    }
}

void ColourPickerField::keyPressEvent(QKeyEvent* event) {
    const double step = event->modifiers().testFlag(Qt::ShiftModifier) ? largeKeyStep : keyStep;
    switch (event->key()) {
    case Qt::Key_Left:
        pick(saturation_ - step, value_);
        break;
    case Qt::Key_Right:
        pick(saturation_ + step, value_);
        break;
    case Qt::Key_Up:
        pick(saturation_, value_ + step);
        break;
    case Qt::Key_Down:
        pick(saturation_, value_ - step);
        break;
    case Qt::Key_Home:
        pick(0, value_);
        break;
    case Qt::Key_End:
        pick(1, value_);
        break;
    default:
        // Other keys go to the base class, so that they can still reach the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void ColourPickerField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void ColourPickerField::pickAt(QPointF point) {
    const auto field = fieldRect();
    // The reverse of ringCentre: the point (117, 72) gives saturation 110 / 220 = 0.5 and value 1
    // - 65 / 130 = 0.5.
    pick((point.x() - field.left()) / field.width(), 1 - (point.y() - field.top()) / field.height());
}

void ColourPickerField::pick(double saturation, double value) {
    // Callers may pass values beyond 0 to 1, such as a key step at an edge; the signal is emitted
    // even when limiting leaves the colour unchanged.
    saturation_ = clamp(saturation, 0, 1);
    value_ = clamp(value, 0, 1);
    update();
    Q_EMIT picked(saturation_, value_);
}

} // namespace quorvane
