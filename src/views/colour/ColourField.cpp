/*
 * Keeps one colour string in step between a text box and a colour well. Typed text goes through
 * takeEdit, which refuses or normalises it, and a pick in the well arrives by signal; an accepted
 * edit and a new pick both go through setColour, which refreshes box, well and invalid mark, and
 * then emit colourEdited. Called from outside, setColour emits nothing. The shared state is
 * colour_, which may be incomplete, such as "#12", and is what a refused edit puts back.
 */
#include "ColourField.h"

#include "ColourWell.h"
#include "views/i18n/Messages.h"
#include "views/style/ViewHelpers.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {

constexpr int boxFontPixels = 13;

// An optional "#" and at most six upper-case hexadecimal digits.
bool isColourEdit(QStringView upperCased) {
    // The "#" is left out of the count, so "#12AB" has four digits. Empty text and a lone "#" pass
    // too, which lets the user clear the box.
    const auto digits = upperCased.startsWith(u'#') ? upperCased.mid(1) : upperCased;
    if (digits.size() > 6) {
        return false;
    }
    return std::all_of(digits.begin(), digits.end(), [](QChar character) {
        const auto code = character.unicode();
        return (code >= u'0' && code <= u'9') || (code >= u'A' && code <= u'F');
    });
}

} // namespace

ColourField::ColourField(std::chrono::milliseconds flashPhase, QWidget* parent)
    : QFrame(parent)
    , well_(new ColourWell(flashPhase, this))
    , box_(new QLineEdit(this)) {
    auto mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(boxFontPixels);
    mono.setCapitalization(QFont::AllUppercase);
    box_->setFont(mono);
    box_->setFixedWidth(boxWidth);
    box_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferUppercase | Qt::ImhNoAutoUppercase);
    box_->setObjectName(QStringLiteral("colourBox"));
    well_->setObjectName(QStringLiteral("colourWell"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wellGap);
    layout->addWidget(well_);
    layout->addWidget(box_);

    connect(box_, &QLineEdit::textEdited, this, &ColourField::takeEdit);
    connect(well_, &ColourWell::picked, this, [this](const QString& picked) {
        // Only the first pick since the picker last closed is remembered, so cancelling goes back
        // past all browsed colours to the starting one.
        if (!colourBeforePicker_) {
            colourBeforePicker_ = colour_;
        }
        if (picked != colour_) {
            setColour(picked);
            Q_EMIT colourEdited(picked);
        }
    });
    // Colours browsed in the picker are shown at once; cancelling it puts back what was there.
    connect(well_, &ColourWell::pickerClosed, this, [this](bool chosen) {
        // Emptied whether or not a colour was chosen, so that the next use of the picker remembers
        // its own start.
        const auto before = std::exchange(colourBeforePicker_, std::nullopt);
        if (!chosen && before && *before != colour_) {
            setColour(*before);
            Q_EMIT colourEdited(*before);
        }
    });
    setColour(QString());
}

void ColourField::setColour(const QString& colour) {
    colour_ = colour;
    // Equal text is left alone. Otherwise setText would move the cursor to the end, so its
    // position is saved and then limited to the new length.
    if (box_->text() != colour) {
        const auto cursor = box_->cursorPosition();
        box_->setText(colour);
        box_->setCursorPosition(std::min(cursor, static_cast<int>(colour.size())));
    }
    const bool complete = isHexColour(colour);
    well_->setColour(complete ? QColor(colour.toLower()) : QColor(Qt::black));
    // The box's text is its own value; the well tells the same.
    well_->setAccessibleDescription(colour);
    markInvalid(!complete);
}

void ColourField::setColourName(const QString& name) {
    well_->setAccessibleName(name);
    box_->setAccessibleName(message("hexadecimalOf", {{u"name", name}}));
}

void ColourField::setBlinking(bool blinking) {
    well_->setBlinking(blinking);
}

void ColourField::takeEdit(const QString& text) {
    const auto upper = text.toUpper();
    if (!isColourEdit(upper)) {
        // Refused: the box goes back to what it showed, the cursor to just before the typed text.
        const auto cursor = box_->cursorPosition() - static_cast<int>(text.size() - colour_.size());
        box_->setText(colour_);
        // With "#12" held and "G" typed at its end, the cursor is at 4 and the text grew by one,
        // so the cursor returns to 3.
        box_->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(colour_.size())));
        return;
    }
    const auto passed = upper.startsWith(u'#') ? upper : u'#' + upper;
    // An added "#" pushes the cursor along: "a" typed into an empty box leaves it at 1, and "#A"
    // needs it at 2.
    const auto cursor = box_->cursorPosition() + static_cast<int>(passed.size() - text.size());
    colour_ = passed;
    // Filled before setColour runs, which then finds the box's text equal and leaves the cursor
    // placed here alone. setText does not emit textEdited, so takeEdit is not entered again.
    box_->setText(passed);
    box_->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(passed.size())));
    setColour(passed);
    Q_EMIT colourEdited(passed);
}

void ColourField::markInvalid(bool invalid) {
    invalid_ = invalid;
    // An incomplete colour gets the field border of a bad value.
    setStyleClass(box_, invalid ? QStringLiteral("invalid") : QString());
}

} // namespace quorvane
