/*
 * Gives the whole application one look: it makes the Roboto faces available and turns a theme's
 * colours into a widget palette and a style sheet. applyTheme ties this together: it takes one
 * ThemePalette and feeds it to both builders, so what is painted from the palette agrees with what
 * the sheet paints. The sheet is a text template whose @names are replaced by colours, with the
 * banner and live-reading rules added at its end. No state is kept here, so a theme switch builds
 * both anew. registerFonts stands apart, since the faces do not depend on the theme.
 */
#include "Style.h"

#include "ViewHelpers.h"

#include <QApplication>
#include <QFontDatabase>
#include <QResource>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>

namespace quorvane {

namespace {

QString hex(const QColor& colour) {
    return colour.name(QColor::HexRgb);
}

// The colour at `opacity` over whatever lies behind it, as a sheet's rgba() takes it.
QString faded(const QColor& colour, double opacity) {
    // The sheet's alpha is a whole number from 0 to 255, so the opacity is scaled and rounded:
    // 0.45 gives 114.75, written as 115. The colour's own alpha is not read.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(static_cast<int>(std::lround(opacity * 255)));
}

// The colour at `opacity` over `behind`, mixed into one opaque colour.
QString mixed(const QColor& colour, double opacity, const QColor& behind) {
    return hex(mixedColour(behind, colour, opacity));
}

constexpr double disabledButtonOpacity = 0.45;
constexpr double disabledFieldOpacity = 0.5;
// A banner's fill is its own colour at this alpha, 0.14 * 255 = 35.7, written as 36, while its
// text uses the same colour undimmed.
constexpr double bannerTintOpacity = 0.14;
constexpr double bannerLineOpacity = 0.3;
constexpr double disabledBannerActionOpacity = 0.55;
// Multiplied by the button's value when a danger button is disabled: 0.5 * 0.45 = 0.225, an alpha
// of 57 where the enabled border has 128.
constexpr double dangerBorderOpacity = 0.5;

// Writes the rules of one banner kind, all derived from a single colour. Each selector starts at
// the QFrame with the class, so it is more specific than the sheet's plain banner-close and
// banner-action rules and wins over them wherever it stands. The action button's focus rule takes
// from the padding what it adds to the border: 1 + 12 = 13 pixels at each side become 2 + 11, and
// 1 + 4 = 5 above and below become 2 + 3, so its text does not move.
QString bannerRules(const QString& kind, const QColor& colour) {
    const auto sel = QStringLiteral("QFrame[class~=\"%1\"]").arg(kind);
    // The single arg() call fills all five places in one pass, so a percent sign inside a
    // filled-in value could not be taken for another place.
    return QStringLiteral(R"(
%1 { background: %2; border: none; border-bottom: 1px solid %3; }
%1 QLabel { color: %4; font-size: 13px; background: transparent; }
%1 QPushButton[class~="banner-close"] { color: %4; }
%1 QPushButton[class~="banner-close"]:focus { border: 1px solid %4; padding: 0px 3px; }
%1 QPushButton[class~="banner-action"] { color: %4; border: 1px solid %4; }
%1 QPushButton[class~="banner-action"]:focus { border-width: 2px; padding: 3px 11px; }
%1 QPushButton[class~="banner-action"]:disabled { color: %5; border-color: %5; }
)")
        .arg(sel, faded(colour, bannerTintOpacity), faded(colour, bannerLineOpacity), hex(colour),
             faded(colour, disabledBannerActionOpacity));
}

} // namespace

bool registerFonts() {
    // A face the system already offers is not added again: the copy would be parsed and held for
    // nothing, and the faces drawn with then all come from the system's files.
    const auto systemStyles = QFontDatabase::styles(QStringLiteral("Roboto"));
    bool allAvailable = true;
    // These words serve twice, as style names to look up in the system's list and as part of the
    // resource's file name, so they must match both exactly.
    for (const auto* face : {"Regular", "Medium", "Bold"}) {
        if (systemStyles.contains(QLatin1String(face))) {
            continue;
        }
        // Handed over where the program holds them: read by path, each face would be copied to
        // the heap once when added and again whenever it is loaded.
        const QResource resource(QStringLiteral(":/fonts/Roboto-%1.ttf").arg(QLatin1String(face)));
        // fromRawData copies nothing: the font is read from bytes that belong to the program's
        // resources, not to the local QResource, and they must stay in place while the font is in
        // use. That works only for a face stored uncompressed; a compressed one is unpacked into a
        // buffer of its own, or the font database would be handed packed bytes.
        const auto data = resource.compressionAlgorithm() == QResource::NoCompression
                              ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                        static_cast<qsizetype>(resource.size()))
                              : resource.uncompressedData();
        allAvailable = allAvailable && QFontDatabase::addApplicationFontFromData(data) >= 0;
    }
    return allAvailable;
}

QFont baseFont() {
    QFont font(QStringLiteral("Roboto"));
    // Pixels, not points, so the size is in the same unit as the sheet's px sizes and does not
    // change with the screen's dots per inch.
    font.setPixelSize(metrics::baseFontPixels);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Maps the theme onto Qt's colour roles, for whatever the sheet has no rule for and for code that
// asks the palette directly. Midlight, Mid and Dark all get the line colour, so shading drawn from
// them comes out as one flat tone.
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
    // Has to follow the calls above: without a group, setColor writes a role for the active,
    // inactive and disabled states together and would overwrite these.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colours.muted);
    }
    return palette;
}

// Works in steps: the names are listed with their colours, the sheet is written with the names in
// it, the names are replaced, and rules that already hold their final values are appended. A new
// @name in the template needs an entry in the list; without one it would stay in the sheet as it
// is, which is no valid colour.
QString styleSheet(const ThemePalette& c) {
    // Each @name below stands for a colour of the theme, some at a reduced opacity.
    const std::initializer_list<std::pair<QLatin1String, QString>> colours = {
        // Longer names first, so that no name is taken for the start of another.
        {QLatin1String("@buttonOffDangerBorder"), faded(c.bad, dangerBorderOpacity * disabledButtonOpacity)},
        {QLatin1String("@buttonOffSecond"), faded(c.secondSurface, disabledButtonOpacity)},
        {QLatin1String("@buttonOffAccent"), faded(c.accent, disabledButtonOpacity)},
        {QLatin1String("@buttonOffText"), faded(c.text, disabledButtonOpacity)},
        {QLatin1String("@buttonOffLine"), faded(c.line, disabledButtonOpacity)},
        {QLatin1String("@buttonOffInk"), faded(c.inkOnAccent, disabledButtonOpacity)},
        {QLatin1String("@buttonOffBad"), faded(c.bad, disabledButtonOpacity)},
        {QLatin1String("@fieldOffSecond"), faded(c.secondSurface, disabledFieldOpacity)},
        {QLatin1String("@fieldOffMuted"), faded(c.muted, disabledFieldOpacity)},
        {QLatin1String("@fieldOffText"), faded(c.text, disabledFieldOpacity)},
        {QLatin1String("@fieldOffLine"), faded(c.line, disabledFieldOpacity)},
        // The thumb lies over the groove, so its dimmed colour is mixed opaque over the card.
        {QLatin1String("@sliderOffAccent"), mixed(c.accent, disabledFieldOpacity, c.surface)},
        // Light ink on the dark theme, dark ink on the light one.
        {QLatin1String("@chevron"), c.text.lightnessF() > 0.5
                                        ? QStringLiteral(":/pictures/chevron-dark-theme.svg")
                                        : QStringLiteral(":/pictures/chevron-light-theme.svg")},
        {QLatin1String("@dangerBorder"), faded(c.bad, dangerBorderOpacity)},
        {QLatin1String("@background"), hex(c.background)},
        {QLatin1String("@surface"), hex(c.surface)},
        {QLatin1String("@second"), hex(c.secondSurface)},
        {QLatin1String("@warning"), hex(c.warning)},
        {QLatin1String("@accent"), hex(c.accent)},
        {QLatin1String("@muted"), hex(c.muted)},
        {QLatin1String("@line"), hex(c.line)},
        {QLatin1String("@text"), hex(c.text)},
        {QLatin1String("@ink"), hex(c.inkOnAccent)},
        {QLatin1String("@bad"), hex(c.bad)},
    };
    // Order counts: where two selectors are equally specific, the later rule wins. So btn-primary
    // and btn-danger follow btn, which they partly replace, and the buttons' :disabled rules
    // follow :hover, :focus and :checked. Widths and heights exclude border and padding: a toggle
    // is 30 + 2 * 1 = 32 pixels wide, and focused 28 + 2 * 2 = 32, equal to metrics::toggleSize.
    // The slider's handle is 10 + 2 * 2 = 14 pixels across, a circle with its radius of 7, and the
    // margin of -5 lets it reach past the 4 pixel groove: 5 + 4 + 5 = 14.
    auto sheet = QStringLiteral(R"(
* { border-radius: 0px; }
QMainWindow, QScrollArea, QScrollArea > QWidget > QWidget[class~="page"] { background: @background; }
QScrollArea { border: none; }
QToolTip { background: @surface; color: @text; border: 1px solid @line; padding: 4px 6px; font-size: 12px; }

QFrame[class~="topbar"] { background: @surface; border: none; border-bottom: 1px solid @line; }
QLabel[class~="product-heading"] { font-size: 17px; font-weight: 700; color: @text; }
QLabel[class~="version"] { font-size: 11px; color: @muted; }
QLabel[class~="state-text"] { font-size: 12px; color: @muted; }
QPushButton[class~="toggle"] {
    min-width: 30px; max-width: 30px; min-height: 30px; max-height: 30px; padding: 0px;
    background: @second; color: @text; border: 1px solid @line; font-size: 15px;
}
QPushButton[class~="toggle"]:hover { border-color: @muted; }
QPushButton[class~="toggle"]:focus {
    border: 2px solid @accent; min-width: 28px; max-width: 28px; min-height: 28px; max-height: 28px;
}
QPushButton[class~="toggle-lang"] { font-size: 11px; font-weight: 500; }

QPushButton[class~="banner-close"] {
    background: transparent; border: none; padding: 0px 4px; font-size: 18px;
}
QPushButton[class~="banner-action"] {
    background: transparent; padding: 4px 12px; font-size: 13px; font-weight: 500;
}

QFrame[class~="card"] { background: @surface; border: 1px solid @line; }
QLabel[class~="card-title"] { font-size: 14px; color: @muted; }
QLabel[class~="group-heading"] { font-size: 13px; color: @text; }
QLabel[class~="muted"] { color: @muted; }
QLabel[class~="small"] { font-size: 12px; }
QLabel[class~="bad"] { color: @bad; }
QLabel[class~="warning"] { color: @warning; }
QLabel[class~="accent"] { color: @accent; }

QPushButton[class~="btn"] {
    background: @second; color: @text; border: 1px solid @line; padding: 7px 13px; font-size: 13px;
}
QPushButton[class~="btn"]:hover { border-color: @muted; }
QPushButton[class~="btn-primary"] { background: @accent; color: @ink; border-color: @accent; font-weight: 500; }
QPushButton[class~="btn-danger"] { background: transparent; color: @bad; border-color: @dangerBorder; }
/* The keyboard's ring: two pixels in the button's own colours (the accent on a plain button, the
   ink inside the accent fill, the full bad colour on a danger button); the padding gives the
   second pixel back, so nothing moves. */
QPushButton[class~="btn"]:focus { border: 2px solid @accent; padding: 6px 12px; }
QPushButton[class~="btn-primary"]:focus { border-color: @ink; }
QPushButton[class~="btn-danger"]:focus { border-color: @bad; }

/* A choice among a few (the history's span): small, the chosen one with the accent's text and line. */
QPushButton[class~="btn-segment"] { padding: 3px 9px; font-size: 12px; }
QPushButton[class~="btn-segment"]:focus { padding: 2px 8px; }
QPushButton[class~="btn-segment"]:checked { color: @accent; border-color: @accent; font-weight: 500; }

QPushButton[class~="btn"]:disabled { background: @buttonOffSecond; color: @buttonOffText; border-color: @buttonOffLine; }
QPushButton[class~="btn-primary"]:disabled { background: @buttonOffAccent; color: @buttonOffInk; border-color: @buttonOffAccent; }
QPushButton[class~="btn-danger"]:disabled { background: transparent; color: @buttonOffBad; border-color: @buttonOffDangerBorder; }

QComboBox, QLineEdit {
    background: @second; color: @text; border: 1px solid @line; padding: 6px 9px; font-size: 13px;
}
QComboBox:hover, QLineEdit:hover { border-color: @muted; }
QComboBox:focus, QLineEdit:focus { border-color: @accent; }
QComboBox:disabled, QLineEdit:disabled { background: @fieldOffSecond; color: @fieldOffText; border-color: @fieldOffLine; }
QLineEdit[class~="invalid"], QLineEdit[class~="invalid"]:hover, QLineEdit[class~="invalid"]:focus { border-color: @bad; }
QComboBox::drop-down { border: none; width: 22px; }
QComboBox::down-arrow { image: url(@chevron); width: 10px; height: 6px; }
QComboBox QAbstractItemView {
    background: @surface; color: @text; border: 1px solid @line; selection-background-color: @second;
    selection-color: @text; outline: none;
}

QLabel[class~="field-label"] { font-size: 13px; color: @text; }
QLabel[class~="dirty-mark"] { font-size: 13px; color: @warning; }
QLabel[class~="field-hint"] { font-size: 12px; color: @muted; }
QLabel[class~="value-box-number"] {
    background: @second; color: @text; border: 1px solid @line; padding: 6px 9px; font-size: 13px;
}
QLabel[class~="value-box-unit"] { font-size: 12px; color: @muted; }
QLabel[class~="value-box-number"]:disabled { background: @fieldOffSecond; color: @fieldOffText; border-color: @fieldOffLine; }
QLabel[class~="value-box-unit"]:disabled { color: @fieldOffMuted; }
QLabel[class~="field-label"]:disabled { color: @fieldOffText; }
QLabel[class~="field-hint"]:disabled { color: @fieldOffMuted; }

QSlider { min-height: 18px; }
QSlider::groove:horizontal { height: 4px; background: @line; }
QSlider::sub-page:horizontal { background: @accent; }
QSlider::add-page:horizontal { background: @line; }
QSlider::handle:horizontal {
    background: @accent; width: 10px; height: 10px; margin: -5px 0px; border-radius: 7px;
    border: 2px solid @accent;
}
QSlider::handle:horizontal:hover { border-color: @text; }
QSlider::handle:horizontal:focus { border-color: @text; }
QSlider::sub-page:horizontal:disabled { background: @sliderOffAccent; }
QSlider::handle:horizontal:disabled { background: @sliderOffAccent; border-color: @sliderOffAccent; }

/* Qt's own dialogs (the colour well's picker) in the same look: plain buttons and fields. */
QDialog { background: @surface; }
QDialog QPushButton {
    background: @second; color: @text; border: 1px solid @line; padding: 7px 13px; font-size: 13px;
    min-width: 64px;
}
QDialog QPushButton:hover { border-color: @muted; }
QDialog QPushButton:focus { border: 2px solid @accent; padding: 6px 12px; }
QDialog QSpinBox {
    background: @second; color: @text; border: 1px solid @line; padding: 4px 6px; font-size: 13px;
}
QDialog QSpinBox:focus { border-color: @accent; }
QDialog QSpinBox::up-button, QDialog QSpinBox::down-button { width: 0px; border: none; }

/* Flat, square scroll bars in the theme's colours, without arrows. */
QScrollBar:vertical { background: @background; width: 10px; margin: 0px; border: none; }
QScrollBar:horizontal { background: @background; height: 10px; margin: 0px; border: none; }
QScrollBar::handle { background: @line; border: none; }
QScrollBar::handle:vertical { min-height: 32px; margin: 0px 2px; }
QScrollBar::handle:horizontal { min-width: 32px; margin: 2px 0px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: @muted; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QProgressBar { background: @second; border: none; max-height: 6px; min-height: 6px; }
QProgressBar::chunk { background: @accent; }
)");
    // Each pass replaces every occurrence of one name. The values put in are colours or a
    // picture's path and contain no @, so a later pass cannot alter what an earlier one wrote.
    for (const auto& [name, colour] : colours) {
        sheet.replace(name, colour);
    }
    // Added after the replacement, since bannerRules writes finished colours; an @name in text
    // appended from here on would not be replaced.
    sheet += bannerRules(QStringLiteral("banner-error"), c.bad);
    // Set on the labels too, for their sizes before the first polish; here they survive the sheet
    // being applied again at a theme switch, which drops fonts set on a widget.
    sheet += QStringLiteral("QLabel#liveReading { font-size: %1px; }\nQLabel#liveUnit { font-size: %2px; }\n"
                            "QLabel#liveStatus { font-size: %3px; }\n")
                 .arg(metrics::liveReadingFontPixels)
                 .arg(metrics::liveUnitFontPixels)
                 .arg(metrics::liveStatusFontPixels);
    // The banner kinds differ in class word and colour alone, so a frame carrying one of them is
    // untouched by the rules of the others.
    sheet += bannerRules(QStringLiteral("banner-warn"), c.warning);
    sheet += bannerRules(QStringLiteral("banner-info"), c.accent);
    return sheet;
}

// Can be called again to switch themes: the palette and sheet built from the new colours replace
// the old ones, while a style whose name already matches is kept.
void applyTheme(QApplication& application, QStringView theme) {
    const auto colours = ThemePalette::forTheme(theme);
    // The factory ignores case but this comparison does not, hence the lower-case name here beside
    // "Fusion" below. setStyle takes ownership of the new style.
    if (application.style()->name() != QStringLiteral("fusion")) {
        application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    application.setFont(baseFont());
    application.setPalette(widgetPalette(colours));
    // Last, as setting the sheet restyles the existing widgets, which then find the new font and
    // palette in place.
    application.setStyleSheet(styleSheet(colours));
}

} // namespace quorvane
