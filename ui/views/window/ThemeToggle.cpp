/*
 * Draws a button whose picture depends on the theme: a sun for "dark", a moon for any other name.
 * `setTheme` reads the SVG as text, puts the palette's text colour in place of its black and loads
 * the result into the renderer, which `paintEvent` draws over the styled button.
 */
#include "ThemeToggle.h"

#include "ThemePalette.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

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
    // Only this exact spelling is matched, so a picture that writes black as "#000" would keep it.
    return file.readAll().replace(pictureInk, ink.name(QColor::HexRgb).toLatin1());
}

} // namespace

ThemeToggle::ThemeToggle(QWidget* parent)
    : QPushButton(parent)
    , renderer_(new QSvgRenderer(this)) {
    setTheme(QStringLiteral("dark"));
}

void ThemeToggle::setTheme(const QString& theme) {
    const auto picture = theme == u"dark" ? Picture::Sun : Picture::Moon;
    const auto ink = ThemePalette::forTheme(theme).text;
    // An invalid renderer always loads, which covers the constructor's first call and retries a
    // picture that failed to load.
    if (picture == picture_ && ink == ink_ && renderer_->isValid()) {
        return;
    }
    picture_ = picture;
    ink_ = ink;
    renderer_->load(pictureIn(picture_, ink_));
    update();
}

void ThemeToggle::paintEvent(QPaintEvent* event) {
    // The square, its border and the focus ring come from the style sheet.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area((width() - pictureSide) / 2.0, (height() - pictureSide) / 2.0, pictureSide,
                      pictureSide);
    renderer_->render(&painter, area);
}

} // namespace quorvane
