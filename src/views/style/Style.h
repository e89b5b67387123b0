#pragma once

#include "ThemePalette.h"

#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringView>

class QApplication;

namespace quorvane {

// The window's one flat, square-cornered look. The style sheet selects on the dynamic property
// "class" (see setStyleClass): "card", "card-title", "btn btn-default|btn-primary|btn-danger",
// "banner banner-error|banner-warn|banner-info" with "banner-text", "banner-close",
// "banner-action", "topbar", "product-heading", "version", "state-text", "toggle" (+ "toggle-lang"),
// "group-heading", "muted", "small", "bad", "accent", "field" (+ "field-dirty"), "dirty-mark",
// "value-box", "value-box-number", "value-box-unit". Widgets that draw a styled background from
// a rule (the top bar, banners, cards) are QFrames, so the sheet's background reaches them. A rule
// replaces only the font attributes it names (size, weight); case and letter spacing, which a
// sheet cannot give, may be set in the widget's own font.
//
// Layout metrics a sheet cannot give layouts; widgets set these themselves.
namespace metrics {
inline constexpr int baseFontPixels = 14;
inline constexpr int mainColumnMaxWidth = 1100;
inline constexpr int cardSpacing = 16;
inline constexpr int topBarVertical = 12;
inline constexpr int topBarHorizontal = 20;
inline constexpr int topBarSpacing = 16;
inline constexpr int connectionSpacing = 8;
inline constexpr int logoSize = 28;
inline constexpr int logoRadius = 6;
inline constexpr int toggleSize = 32;
inline constexpr int dotDiameter = 9;
inline constexpr int dotGlow = 8;
inline constexpr int batteryWidth = 26;
inline constexpr int batteryHeight = 13;
inline constexpr int batteryTipWidth = 2;
inline constexpr int batteryTipHeight = 5;
inline constexpr int batteryTextGap = 6;
inline constexpr int bannerVertical = 10;
inline constexpr int bannerHorizontal = 20;
inline constexpr int cardHeadTop = 14;
inline constexpr int cardHeadBottom = 10;
inline constexpr int cardSide = 16;
inline constexpr int cardBodyBottom = 16;
inline constexpr int cardActionSpacing = 8;
inline constexpr int groupHeadingBelow = 10;
inline constexpr int paragraphAbove = 2;
inline constexpr int sliderBelowLabel = 6;
inline constexpr int sliderFieldBelow = 14;
inline constexpr int valueBoxMinWidth = 58;
inline constexpr int valueBoxUnitGap = 5;
// The live level card's reading, its unit and its status; the style sheet holds them too, so a
// theme switch, which applies the sheet again, keeps them.
inline constexpr int liveReadingFontPixels = 40;
inline constexpr int liveUnitFontPixels = 14;
inline constexpr int liveStatusFontPixels = 20;
} // namespace metrics

// Makes Roboto's faces (400, 500, 700) available: those the system lacks are added from the
// resources. True when all three can be drawn with. Call once, before the first window.
bool registerFonts();

// Roboto at 14 pixels; the system's interface font stands in when Roboto is missing.
QFont baseFont();

QPalette widgetPalette(const ThemePalette& colours);
QString styleSheet(const ThemePalette& colours);

// Fusion, the theme's palette and style sheet, and the base font, on the whole application.
void applyTheme(QApplication& application, QStringView theme);

} // namespace quorvane
