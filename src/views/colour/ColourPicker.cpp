/*
 * Holds a colour as hue, saturation and value and shows it in a field, a hue slider, a swatch and
 * a hexadecimal box. The field and the slider each change their part of hsv_ and go through
 * passOn, which refreshes everything and emits; typed text goes through editBox, which emits only
 * for a complete colour; setColour takes a colour from outside silently. Because picks work on
 * hsv_ and not on the text, the hue survives a drag through grey or black, whose hexadecimal form
 * cannot carry it.
 */
#include "ColourPicker.h"

#include "ColourPickerField.h"
#include "ColourPickerHueSlider.h"
#include "ColourPickerSwatch.h"
#include "views/i18n/Messages.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// The field reaches beyond its visible edge by the ring's overflow; the rows below line up with
// the visible edge.
constexpr int inset = ColourPickerField::ringOverflow;
constexpr int gapBelowField = 10;
constexpr int gapBelowHue = 10;
constexpr int swatchGap = 8;
constexpr int bandInset = (ColourPickerHueSlider::thumbDiameter - ColourPickerHueSlider::bandHeight) / 2;
constexpr int boxFontPixels = 13;

bool isHexPrefix(const QString& text) {
    // Compiled once and kept for later calls. A lone "#" matches, so the box can be cleared down
    // to it.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-F]{0,6}$"));
    return pattern.match(text).hasMatch();
}

// Text that cannot be read as a colour gives white. A picker constructed with such text therefore
// starts on white, while its box shows the text in upper case.
HsvColour hsvOrWhite(const QString& colour) {
    return hexToHsv(colour).value_or(HsvColour{0, 0, 1});
}

} // namespace

ColourPicker::ColourPicker(const QString& colour, QWidget* parent)
    : QWidget(parent)
    , hsv_(hsvOrWhite(colour))
    , lastColour_(colour.toUpper())
    , field_(new ColourPickerField(this))
    , hueSlider_(new ColourPickerHueSlider(this))
    , swatch_(new ColourPickerSwatch(this))
    , hexBox_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("colourPicker"));
    // The ring's overflow is added on both sides: 220 + 2 * 7 = 234 pixels.
    setFixedWidth(pickerWidth + 2 * inset);

    hexBox_->setObjectName(QStringLiteral("hexBox"));
    auto boxFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    boxFont.setPixelSize(boxFontPixels);
    hexBox_->setFont(boxFont);
    showInBox(lastColour_);

    auto* hueRow = new QHBoxLayout;
    hueRow->setContentsMargins(inset, 0, inset, 0);
    hueRow->addWidget(hueSlider_);

    auto* readout = new QHBoxLayout;
    readout->setContentsMargins(inset, 0, inset, 0);
    readout->setSpacing(swatchGap);
    readout->addWidget(swatch_);
    readout->addWidget(hexBox_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(field_);
    // The field's widget ends 7 pixels below its visible edge and the hue band starts below the
    // top of its slider, so both blank strips are taken off the wanted gap.
    layout->addSpacing(gapBelowField - inset - bandInset);
    layout->addLayout(hueRow);
    layout->addSpacing(gapBelowHue - bandInset);
    layout->addLayout(readout);

    setTabOrder(field_, hueSlider_);
    setTabOrder(hueSlider_, hexBox_);

    connect(field_, &ColourPickerField::picked, this, [this](double saturation, double value) {
        hsv_.saturation = saturation;
        hsv_.value = value;
        passOn();
    });
    connect(hueSlider_, &QSlider::valueChanged, this, [this](int hue) {
        hsv_.hue = hue;
        passOn();
    });
    connect(hexBox_, &QLineEdit::textEdited, this, &ColourPicker::editBox);
    hexBox_->installEventFilter(this);

    nameParts();
    showColour();
}

QString ColourPicker::boxText() const {
    return hexBox_->text();
}

void ColourPicker::setColour(const QString& colour) {
    const auto upper = colour.toUpper();
    // Compared with the last colour and not with the box, so a receiver that sends colourPicked
    // straight back neither disturbs half-typed text nor has hsv_ recomputed from the rounded
    // hexadecimal form.
    if (upper == lastColour_ || !isHexColour(upper)) {
        return;
    }
    hsv_ = hsvOrWhite(upper);
    lastColour_ = upper;
    showInBox(upper);
    showColour();
}

// Leaving the box with an incomplete colour restores only its text. Nothing is emitted, since hsv_
// never followed that text.
bool ColourPicker::eventFilter(QObject* watched, QEvent* event) {
    // A popup such as the box's own context menu (to paste a colour) is not leaving the box.
    if (watched == hexBox_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !isHexColour(hexBox_->text())) {
        showInBox(hsvToHex(hsv_));
    }
    return QWidget::eventFilter(watched, event);
}

void ColourPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        nameParts();
    }
    QWidget::changeEvent(event);
}

void ColourPicker::nameParts() {
    hueSlider_->setAccessibleName(message("hue"));
    hexBox_->setAccessibleName(message("hexColour"));
}

void ColourPicker::showColour() {
    field_->setColour(hsv_.hue, hsv_.saturation, hsv_.value);
    {
        // Unblocked, setValue would run the slider's handler, which writes the whole-number hue
        // into hsv_ and emits colourPicked: a hue of 210.6 would become 211 just by being shown.
        const QSignalBlocker quiet(hueSlider_);
        hueSlider_->setValue(static_cast<int>(std::lround(hsv_.hue)));
        // A blocked valueChanged also skips the slider's own repaint of the thumb.
        hueSlider_->update();
    }
    swatch_->setColour(QColor(hsvToHex(hsv_)));
}

// The one place that writes the box's text, so shownText_ stays equal to it until the user edits.
// setText emits no textEdited, so editBox does not run again.
void ColourPicker::showInBox(const QString& text) {
    shownText_ = text;
    hexBox_->setText(text);
}

void ColourPicker::passOn() {
    const auto colour = hsvToHex(hsv_);
    showInBox(colour);
    // Stored before the signal, so that a receiver calling setColour with the same colour returns
    // at once.
    lastColour_ = colour;
    showColour();
    Q_EMIT colourPicked(colour);
}

void ColourPicker::editBox(const QString& edited) {
    auto text = edited.toUpper();
    const bool prefixed = !text.startsWith(u'#');
    if (prefixed) {
        text.prepend(u'#');
    }
    const int cursor = hexBox_->cursorPosition();
    if (!isHexPrefix(text)) {
        // Refused: the box keeps what it showed, with the cursor where the edit began.
        const auto grown = static_cast<int>(edited.size() - shownText_.size());
        const auto kept = shownText_;
        showInBox(kept);
        // Only growth moves the cursor back: "XY" pasted after the "#" of "#12" puts it at 3, the
        // text grew by two, and it returns to 1. A replacement that shortened the text leaves it
        // where it is, within the kept text.
        hexBox_->setCursorPosition(std::clamp(cursor - std::max(grown, 0), 0, static_cast<int>(kept.size())));
        return;
    }
    showInBox(text);
    // The cursor was read before the "#" went in, so it moves one on: "A" typed into an empty box
    // goes from 1 to 2.
    hexBox_->setCursorPosition(std::min(cursor + (prefixed ? 1 : 0), static_cast<int>(text.size())));
    if (isHexColour(text)) {
        lastColour_ = text;
        hsv_ = hsvOrWhite(text);
        showColour();
        Q_EMIT colourPicked(text);
    }
}

} // namespace quorvane
