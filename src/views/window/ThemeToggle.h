#pragma once

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QString>

namespace quorvane {

// The top bar's theme toggle: a square button showing a sun in the dark theme (the light one it
// switches to) and a moon in the light theme, in the theme's text colour. The pictures are our
// own SVGs drawn at the button's pixel ratio, so they are sharp at every one; no font is
// involved.
class ThemeToggle : public QPushButton {
    Q_OBJECT

public:
    enum class Picture { Sun, Moon };
    // The picture's side, as the glyph it replaces.
    static constexpr int pictureSide = 16;

    explicit ThemeToggle(QWidget* parent = nullptr);

    // "dark" shows the sun, anything else the moon.
    void setTheme(const QString& theme);
    Picture picture() const { return picture_; }
    QColor ink() const { return ink_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture picture_ = Picture::Sun;
    QColor ink_;
    QByteArray svg_;
    // `svg_` drawn at the button's last pixel ratio.
    QImage drawn_;
};

} // namespace quorvane
