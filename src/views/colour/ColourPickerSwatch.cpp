/*
 * Paints the colour over a square of the palette's Mid, inset by one pixel on each side, so that
 * the Mid left uncovered forms the border.
 */
#include "ColourPickerSwatch.h"

#include <QPainter>

namespace quorvane {

ColourPickerSwatch::ColourPickerSwatch(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("colourSwatch"));
    setFixedSize(side, side);
}

void ColourPickerSwatch::setColour(const QColor& colour) {
    // Setting an equal colour asks for no repaint.
    if (colour != colour_) {
        colour_ = colour;
        update();
    }
}

void ColourPickerSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), colour_);
}

} // namespace quorvane
