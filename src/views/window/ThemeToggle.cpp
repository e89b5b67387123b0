/*
 * Draws a theme picture in two cached stages: setTheme recolours the SVG text into svg_ and drops
 * the image, and paintEvent renders drawn_ again when it is missing or the pixel ratio has
 * changed.
 */
#include "ThemeToggle.h"

#include "views/style/ThemePalette.h"
#include "views/style/ViewHelpers.h"

#include <QFile>
#include <QPainter>

namespace quorvane {

namespace {

// Our pictures draw in black, which stands for the ink.
const QByteArray pictureInk = QByteArrayLiteral("#000000");

QByteArray pictureIn(ThemeToggle::Picture picture, const QColor& ink) {
    QFile file(picture == ThemeToggle::Picture::Sun ? QStringLiteral(":/pictures/theme-sun.svg")
                                                    : QStringLiteral(":/pictures/theme-moon.svg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The ink is written as "#rrggbb" in place of each black in the SVG text, so any alpha it has
    // is lost.
    return file.readAll().replace(pictureInk, ink.name(QColor::HexRgb).toLatin1());
}

} // namespace

ThemeToggle::ThemeToggle(QWidget* parent)
    : QPushButton(parent) {
    setTheme(QStringLiteral("dark"));
}

void ThemeToggle::setTheme(const QString& theme) {
    const auto picture = theme == u"dark" ? Picture::Sun : Picture::Moon;
    const auto ink = ThemePalette::forTheme(theme).text;
    // An empty svg_ counts as out of date, so a picture that could not be read is tried again even
    // for the same theme.
    if (picture == picture_ && ink == ink_ && !svg_.isEmpty()) {
        return;
    }
    picture_ = picture;
    ink_ = ink;
    svg_ = pictureIn(picture_, ink_);
    drawn_ = {};
    update();
}

void ThemeToggle::paintEvent(QPaintEvent* event) {
    // The square, its border and the focus ring come from the style sheet.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const auto ratio = targetPixelRatio(painter);
    if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio) {
        // The 16-pixel side becomes 32 device pixels at ratio 2 and 24 at ratio 1.5.
        drawn_ = svgPicture(svg_, QSize(pictureSide, pictureSide) * ratio, ratio);
    }
    const QRectF area((width() - pictureSide) / 2.0, (height() - pictureSide) / 2.0, pictureSide,
                      pictureSide);
    painter.drawImage(area, drawn_);
}

} // namespace quorvane
