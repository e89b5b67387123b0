#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

class QEvent;
class QPainter;
class QWidget;

namespace quorvane {

// `value` raised to `lower`, then lowered to `upper`: when the bounds cross, `upper` wins.
double clamp(double value, double lower, double upper);

// "#" and exactly six hexadecimal digits of either case, nothing else.
bool isHexColour(QStringView text);

// Decimals a slider of this step shows: none for a step of 1 or more (or no usable step), else
// the smallest whole number not below -log10(step), at least one (0.5 -> 1, 0.05 -> 2, 0.01 -> 2).
int decimalsForStep(double step);

// `tint` laid at `share` (0 to 1) of its strength over `ground`, as one opaque colour: drawing
// it costs a plain fill, not a blend of every pixel.
QColor mixedColour(const QColor& ground, const QColor& tint, double share);

// Says again, after `widget` handled `event`, whether it paints every pixel it owns, so that its
// repaints leave what lies behind it alone: a style sheet clears the mark each time it polishes.
void keepOpaque(QWidget& widget, const QEvent& event, bool opaque = true);

// Gives `widget` the style classes the style sheet selects on (`*[class~="banner-error"]`), space
// separated as in "banner banner-error", and restyles it and its children at once.
void setStyleClass(QWidget* widget, const QString& classes);

// The SVG picture `svg` drawn to fill `deviceSize` pixels, at `devicePixelRatio`; a null image
// when it cannot be read. Qt's SVG image plug-in draws it, so the program loads the SVG library
// only once a picture is first drawn, not at every start.
QImage svgPicture(const QByteArray& svg, QSize deviceSize, qreal devicePixelRatio);
QImage svgPicture(const QString& path, QSize deviceSize, qreal devicePixelRatio);

// The pixel ratio of what `painter` draws on in the end: a widget rendered into an image paints
// through the widget, at the image's ratio.
qreal targetPixelRatio(const QPainter& painter);

} // namespace quorvane
