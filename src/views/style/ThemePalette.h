#pragma once

#include <QColor>
#include <QStringView>

namespace quorvane {

// The colours of one theme; "light" gives the light palette, anything else the dark one.
struct ThemePalette {
    QColor background;
    QColor surface;
    QColor secondSurface;
    QColor line;
    QColor text;
    QColor muted;
    QColor accent;
    QColor inkOnAccent;
    QColor warning;
    QColor bad;

    static ThemePalette forTheme(QStringView theme);

    friend bool operator==(const ThemePalette&, const ThemePalette&) = default;
};

} // namespace quorvane
