/*
 * Turns a theme's colours into the application's look. applyTheme() is the entry point: it fetches
 * the colours for a theme, then sets the widget style, the font, the palette and finally the style
 * sheet. The sheet is put together from templates whose numbered markers are filled with colour
 * strings, and it picks widgets by the words in their `class` property. Fonts are registered
 * separately, and that has to happen before text is laid out for the bundled faces to be used.
 */
#include "Style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>

namespace quorvane {

namespace {

// Gives "#rrggbb" and drops the alpha channel, so a translucent colour has to go through faded()
// instead.
QString hex(const QColor& colour) {
    return colour.name(QColor::HexRgb);
}

// The colour at `opacity` over whatever lies behind it, as a sheet's rgba() takes it.
QString faded(const QColor& colour, double opacity) {
    // The opacity is scaled to 0-255 and rounded: 0.45 gives 114.75 and so 115, and 0.5 gives
    // 127.5 and so 128. Chained arg() calls fill the lowest marker left, hence the order red,
    // green, blue, alpha.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(static_cast<int>(std::lround(opacity * 255)));
}

// Qt style sheets have no opacity for ordinary widgets, so a disabled look is made by fading each
// colour of the widget with these factors.
constexpr double disabledButtonOpacity = 0.45;
constexpr double disabledFieldOpacity = 0.5;
constexpr double bannerTintOpacity = 0.14;
constexpr double bannerLineOpacity = 0.3;
constexpr double disabledBannerActionOpacity = 0.55;
constexpr double dangerBorderOpacity = 0.5;

// Gives the colouring of one kind of banner, derived from a single colour: a faint tint behind, a
// stronger line below, and the full colour for text and buttons. Sizes and padding of the buttons
// are shared by the kinds and sit in styleSheet().
QString bannerRules(const QString& kind, const QColor& colour) {
    // `~=` matches a whole word in the class list, so a frame may carry further classes next to
    // the banner kind.
    const auto sel = QStringLiteral("QFrame[class~=\"%1\"]").arg(kind);
    return QStringLiteral(R"(
%1 { background: %2; border: none; border-bottom: 1px solid %3; }
%1 QLabel { color: %4; font-size: 13px; background: transparent; }
%1 QPushButton[class~="banner-close"] { color: %4; }
%1 QPushButton[class~="banner-action"] { color: %4; border: 1px solid %4; }
%1 QPushButton[class~="banner-action"]:disabled { color: %5; border-color: %5; }
)")
        .arg(sel, faded(colour, bannerTintOpacity), faded(colour, bannerLineOpacity), hex(colour),
             faded(colour, disabledBannerActionOpacity));
}

} // namespace

// Needs the application object to exist, since the font database belongs to the GUI. The names
// expand to resource paths such as ":/fonts/Roboto-Medium.ttf".
void registerFonts() {
    for (const auto* face : {"Regular", "Medium", "Bold"}) {
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Roboto-%1.ttf").arg(QLatin1String(face)));
    }
}

QFont baseFont() {
    QFont font(QStringLiteral("Roboto"));
    // A size in pixels matches the px sizes in the style sheet; a point size would vary with the
    // screen's resolution.
    font.setPixelSize(metrics::baseFontPixels);
    // Steers the fallback to another sans-serif face if Roboto cannot be found.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Covers what is drawn from the palette and not from the style sheet. The bevel roles from
// Midlight to Dark share the line colour, which keeps edges flat instead of shaded.
QPalette widgetPalette(const ThemePalette& colours) {
    QPalette palette;
    palette.setColor(QPalette::Window, colours.background);
    palette.setColor(QPalette::WindowText, colours.text);
    palette.setColor(QPalette::Base, colours.secondSurface);
    palette.setColor(QPalette::AlternateBase, colours.surface);
    palette.setColor(QPalette::Text, colours.text);
    palette.setColor(QPalette::Button, colours.secondSurface);
    palette.setColor(QPalette::ButtonText, colours.text);
    palette.setColor(QPalette::BrightText, colours.bad);
    palette.setColor(QPalette::Highlight, colours.accent);
    palette.setColor(QPalette::HighlightedText, colours.inkOnAccent);
    palette.setColor(QPalette::ToolTipBase, colours.surface);
    palette.setColor(QPalette::ToolTipText, colours.text);
    palette.setColor(QPalette::PlaceholderText, colours.muted);
    palette.setColor(QPalette::Link, colours.accent);
    palette.setColor(QPalette::Light, colours.secondSurface);
    palette.setColor(QPalette::Midlight, colours.line);
    palette.setColor(QPalette::Mid, colours.line);
    palette.setColor(QPalette::Dark, colours.line);
    palette.setColor(QPalette::Shadow, colours.background);
    // setColor() without a group sets the active, inactive and disabled groups together, so these
    // disabled colours must come after the calls above or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colours.muted);
    }
    return palette;
}

// Builds the whole sheet in order: general look and buttons, disabled buttons and input fields,
// labels with sliders and progress bars, then the banners. Where two rules are equally specific
// the later one wins, so moving a block can change the look.
QString styleSheet(const ThemePalette& c) {
    const auto background = hex(c.background);
    const auto surface = hex(c.surface);
    const auto second = hex(c.secondSurface);
    const auto line = hex(c.line);
    const auto text = hex(c.text);
    const auto muted = hex(c.muted);
    const auto accent = hex(c.accent);
    const auto ink = hex(c.inkOnAccent);
    const auto warning = hex(c.warning);
    const auto bad = hex(c.bad);

    // "btn" does not match the word "btn-primary", so a primary button needs both classes: the
    // first gives it padding and font size, the second its own colours. The variants stand after
    // the plain button rule in order to override it.
    auto sheet = QStringLiteral(R"(
* { border-radius: 0px; }
QMainWindow, QScrollArea, QScrollArea > QWidget > QWidget[class~="page"] { background: %1; }
QScrollArea { border: none; }
QToolTip { background: %2; color: %5; border: 1px solid %4; padding: 4px 6px; font-size: 12px; }

QFrame[class~="topbar"] { background: %2; border: none; border-bottom: 1px solid %4; }
QLabel[class~="product-heading"] { font-size: 17px; font-weight: 700; color: %5; }
QLabel[class~="version"] { font-size: 11px; color: %6; }
QLabel[class~="state-text"] { font-size: 12px; color: %6; }
QPushButton[class~="toggle"] {
    min-width: 30px; max-width: 30px; min-height: 30px; max-height: 30px; padding: 0px;
    background: %3; color: %5; border: 1px solid %4; font-size: 15px;
}
QPushButton[class~="toggle"]:hover { border-color: %6; }
QPushButton[class~="toggle-lang"] { font-size: 11px; font-weight: 500; }

QPushButton[class~="banner-close"] {
    background: transparent; border: none; padding: 0px 4px; font-size: 18px;
}
QPushButton[class~="banner-action"] {
    background: transparent; padding: 4px 12px; font-size: 13px; font-weight: 500;
}

QFrame[class~="card"] { background: %2; border: 1px solid %4; }
QLabel[class~="card-title"] { font-size: 14px; color: %6; }
QLabel[class~="group-heading"] { font-size: 13px; color: %5; }
QLabel[class~="muted"] { color: %6; }
QLabel[class~="small"] { font-size: 12px; }
QLabel[class~="bad"] { color: %10; }
QLabel[class~="accent"] { color: %7; }

QPushButton[class~="btn"] {
    background: %3; color: %5; border: 1px solid %4; padding: 7px 13px; font-size: 13px;
}
QPushButton[class~="btn"]:hover { border-color: %6; }
QPushButton[class~="btn"]:focus { border-color: %7; }
QPushButton[class~="btn-primary"] { background: %7; color: %8; border-color: %7; font-weight: 500; }
QPushButton[class~="btn-danger"] { background: transparent; color: %10; border-color: %11; }
)")
                     .arg(background, surface, second, line, text, muted, accent, ink, warning, bad,
                          faded(c.bad, dangerBorderOpacity));

    // The first arg() call brings fifteen values for %1 to %15, and the chained call puts the
    // surface colour into %16, the one marker left. Buttons and fields fade by different factors,
    // hence the separate sets of colours. The disabled danger border multiplies two factors, 0.5 *
    // 0.45 = 0.225, because it is already half faded when enabled.
    sheet += QStringLiteral(R"(
QPushButton[class~="btn"]:disabled { background: %1; color: %2; border-color: %3; }
QPushButton[class~="btn-primary"]:disabled { background: %4; color: %5; border-color: %4; }
QPushButton[class~="btn-danger"]:disabled { background: transparent; color: %6; border-color: %7; }

QComboBox, QLineEdit {
    background: %8; color: %9; border: 1px solid %10; padding: 6px 9px; font-size: 13px;
}
QComboBox:hover, QLineEdit:hover { border-color: %11; }
QComboBox:focus, QLineEdit:focus { border-color: %12; }
QComboBox:disabled, QLineEdit:disabled { background: %13; color: %14; border-color: %15; }
QComboBox::drop-down { border: none; width: 18px; }
QComboBox QAbstractItemView {
    background: %16; color: %9; border: 1px solid %10; selection-background-color: %8;
    selection-color: %9; outline: none;
}
)")
                 .arg(faded(c.secondSurface, disabledButtonOpacity), faded(c.text, disabledButtonOpacity),
                      faded(c.line, disabledButtonOpacity), faded(c.accent, disabledButtonOpacity),
                      faded(c.inkOnAccent, disabledButtonOpacity), faded(c.bad, disabledButtonOpacity),
                      faded(c.bad, dangerBorderOpacity * disabledButtonOpacity), second, text, line, muted,
                      accent, faded(c.secondSurface, disabledFieldOpacity),
                      faded(c.text, disabledFieldOpacity), faded(c.line, disabledFieldOpacity))
                 .arg(surface);

    // The slider handle is 14px high on a 4px groove, so a margin of -5px above and below centres
    // it: 4 + 5 + 5 = 14. A change to either height needs a new margin. Nine values fill %1 to %9,
    // and the chained call supplies %10 and %11.
    sheet += QStringLiteral(R"(
QLabel[class~="field-label"] { font-size: 13px; color: %1; }
QLabel[class~="dirty-mark"] { font-size: 13px; color: %2; }
QLabel[class~="field-hint"] { font-size: 12px; color: %3; }
QLabel[class~="value-box-number"] {
    background: %4; color: %1; border: 1px solid %5; padding: 6px 9px; font-size: 13px;
}
QLabel[class~="value-box-unit"] { font-size: 12px; color: %3; }
QLabel[class~="value-box-number"]:disabled { background: %6; color: %7; border-color: %8; }
QLabel[class~="value-box-unit"]:disabled { color: %9; }
QLabel[class~="field-label"]:disabled { color: %7; }
QLabel[class~="field-hint"]:disabled { color: %9; }

QSlider { min-height: 18px; }
QSlider::groove:horizontal { height: 4px; background: %5; }
QSlider::sub-page:horizontal { background: %10; }
QSlider::add-page:horizontal { background: %5; }
QSlider::handle:horizontal {
    background: %10; width: 14px; height: 14px; margin: -5px 0px; border-radius: 7px;
    border: 2px solid %10;
}
QSlider::handle:horizontal:hover { border-color: %1; }
QSlider::handle:horizontal:focus { border-color: %1; }
QSlider::sub-page:horizontal:disabled { background: %11; }
QSlider::handle:horizontal:disabled { background: %11; border-color: %11; }

QProgressBar { background: %4; border: none; max-height: 6px; min-height: 6px; }
QProgressBar::chunk { background: %10; }
)")
                 .arg(text, warning, muted, second, line, faded(c.secondSurface, disabledFieldOpacity),
                      faded(c.text, disabledFieldOpacity), faded(c.line, disabledFieldOpacity),
                      faded(c.muted, disabledFieldOpacity))
                 .arg(accent, faded(c.accent, disabledFieldOpacity));

    // The banner selectors name both the frame and the button inside it, which makes them more
    // specific than the shared button rules above; they add colours and borders to those.
    sheet += bannerRules(QStringLiteral("banner-error"), c.bad);
    sheet += bannerRules(QStringLiteral("banner-warn"), c.warning);
    sheet += bannerRules(QStringLiteral("banner-info"), c.accent);
    return sheet;
}

// Can be called again to change themes, since it replaces the palette and the style sheet as a
// whole.
void applyTheme(QApplication& application, QStringView theme) {
    const auto colours = ThemePalette::forTheme(theme);
    // The style goes in before the palette because a change of style can bring its own colours
    // with it. Fusion draws from the palette on each platform, where native styles may ignore
    // parts of it. setStyle() takes ownership of the new style.
    if (application.style()->name() != QStringLiteral("fusion")) {
        application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    application.setFont(baseFont());
    application.setPalette(widgetPalette(colours));
    application.setStyleSheet(styleSheet(colours));
}

} // namespace quorvane
