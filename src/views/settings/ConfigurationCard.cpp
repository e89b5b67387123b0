/*
 * Builds the form for the indicator's settings and keeps it in step with the store. Data runs in a
 * circle: a moved slider or an edited colour becomes a patch for the store's draft, the store
 * signals a change, and refresh() writes the draft back into the widgets. refresh() first compares
 * a snapshot of its inputs with the last one drawn and stops when they match, so any new input to
 * the display must join that snapshot. Saving runs as a coroutine that may outlast the card. The
 * constructor builds the widgets before the first refresh(), which writes to them unchecked.
 */
#include "ConfigurationCard.h"

#include "SliderField.h"
#include "ValueBox.h"
#include "store/DeviceStore.h"
#include "views/colour/ColourField.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/i18n/Messages.h"
#include "views/level/LevelRowLabel.h"
#include "views/style/Button.h"
#include "views/style/FocusReturn.h"
#include "views/style/Style.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Sets the order of the table rows. buildLevels() fills rows_ by this index, so the two arrays
// must have the same length.
constexpr std::array levelOrder{LevelName::Green, LevelName::Orange, LevelName::Red, LevelName::Max};

// A one-pixel rule in the line colour, between table rows and above the footer.
class RuleLine : public QWidget {
public:
    explicit RuleLine(QWidget* parent = nullptr)
        : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is read from the palette at each paint, so a palette change needs no further
        // handling here.
        QPainter(this).fillRect(rect(), palette().color(QPalette::Mid));
    }
};

// A table cell's content with the cell's padding above and below.
QWidget* padded(QWidget* content, Qt::Alignment alignment = {}) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, LevelRowLabel::cellPadding, 0, LevelRowLabel::cellPadding);
    // Without a horizontal flag the content fills the cell's width, as the sliders need;
    // Qt::AlignRight keeps a value box at its own width on the right. The layout also makes the
    // cell the content's parent.
    layout->addWidget(content, 0, alignment | Qt::AlignVCenter);
    return cell;
}

QLabel* groupHeading(QWidget* parent) {
    auto* heading = new QLabel(parent);
    heading->setTextFormat(Qt::PlainText);
    setStyleClass(heading, QStringLiteral("group-heading"));
    return heading;
}

QLabel* warningLine(QWidget* parent) {
    auto* warning = new QLabel(parent);
    warning->setTextFormat(Qt::PlainText);
    warning->setWordWrap(true);
    setStyleClass(warning, QStringLiteral("small warning"));
    // Starts hidden because refresh() alone decides whether a warning applies.
    warning->hide();
    return warning;
}

// The names assistive tools give a row's colour and threshold, after the meter's zones.
const char* colourNameKey(LevelName level) {
    switch (level) {
    case LevelName::Green:
        return "levelColourGreen";
    case LevelName::Orange:
        return "levelColourOrange";
    case LevelName::Red:
        return "levelColourRed";
    case LevelName::Max:
        return "levelColourMax";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a level added later.
    return "levelColourGreen";
}

// Green shares the fallback with orange, but refresh() asks for this name only on rows that have a
// slider, and green has none.
const char* thresholdNameKey(LevelName level) {
    switch (level) {
    case LevelName::Red:
        return "levelThresholdRed";
    case LevelName::Max:
        return "levelThresholdMax";
    case LevelName::Green:
    case LevelName::Orange:
        break;
    }
    return "levelThresholdOrange";
}

// Meant for the three levels with a threshold: anything but orange and red, green included, gets
// the last name.
QString thresholdObjectName(LevelName level) {
    return level == LevelName::Orange ? QStringLiteral("thresholdOrange")
           : level == LevelName::Red  ? QStringLiteral("thresholdRed")
                                      : QStringLiteral("thresholdMax");
}

QString colourObjectName(LevelName level) {
    switch (level) {
    case LevelName::Orange:
        return QStringLiteral("colourOrange");
    case LevelName::Red:
        return QStringLiteral("colourRed");
    case LevelName::Max:
        return QStringLiteral("colourMax");
    case LevelName::Green:
        break;
    }
    return QStringLiteral("colourGreen");
}

// Callers must rule out green first, since it would come out as ThreshMax. moveThreshold() returns
// early for it and refresh() asks only for rows with a slider.
ConfigField thresholdSetting(LevelName level) {
    return level == LevelName::Orange ? ConfigField::ThreshOrange
           : level == LevelName::Red  ? ConfigField::ThreshRed
                                      : ConfigField::ThreshMax;
}

ConfigField colourSetting(LevelName level) {
    switch (level) {
    case LevelName::Orange:
        return ConfigField::ColorOrange;
    case LevelName::Red:
        return ConfigField::ColorRed;
    case LevelName::Max:
        return ConfigField::ColorMax;
    case LevelName::Green:
        break;
    }
    return ConfigField::ColorGreen;
}

DeviceConfigPatch thresholdPatch(LevelName level, double value) {
    DeviceConfigPatch patch;
    (level == LevelName::Orange ? patch.threshOrange
     : level == LevelName::Red  ? patch.threshRed
                                : patch.threshMax) = value;
    return patch;
}

DeviceConfigPatch colourPatch(LevelName level, const QString& colour) {
    DeviceConfigPatch patch;
    switch (level) {
    case LevelName::Green:
        patch.colorGreen = colour;
        break;
    case LevelName::Orange:
        patch.colorOrange = colour;
        break;
    case LevelName::Red:
        patch.colorRed = colour;
        break;
    case LevelName::Max:
        patch.colorMax = colour;
        break;
    }
    return patch;
}

// Turns a level into the slider's whole steps of thresholdStep. 62.5 gives 125, and 62.3 gives
// 124.6, which rounds to 125 and so shows the thumb at 62.5.
int sliderPosition(double dba) {
    return static_cast<int>(std::lround(dba / ConfigurationCard::thresholdStep));
}

} // namespace

ConfigurationCard::ConfigurationCard(DeviceStore& store, ConfigurationTiming timing, QWidget* parent)
    : Card(message("configuration"), parent)
    , store_(store)
    , timing_(timing)
    , connectHint_(new QLabel)
    , settings_(new QWidget)
    , groups_(new QGridLayout) {
    setObjectName(QStringLiteral("configurationPanel"));
    connectHint_->setTextFormat(Qt::PlainText);
    connectHint_->setWordWrap(true);
    setStyleClass(connectHint_, QStringLiteral("muted"));

    // Both groups must exist before arrange() puts them in the grid, and timing_ must already be
    // set because the colour fields take their flash phase from it.
    levels_ = buildLevels();
    lightAndResponse_ = buildLightAndResponse();
    groups_->setContentsMargins(0, 0, 0, 0);
    groups_->setSpacing(groupGap);

    auto* settingsLayout = new QVBoxLayout(settings_);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->setSpacing(0);
    settingsLayout->addLayout(groups_);
    // The groups join the card before the footer, so Tab reaches the save button after them.
    arrange();
    settingsLayout->addWidget(buildFooter());

    bodyLayout()->addWidget(connectHint_);
    bodyLayout()->addWidget(settings_);

    savedNoteTimer_.setSingleShot(true);
    savedNoteTimer_.setInterval(timing_.savedNote);
    connect(&savedNoteTimer_, &QTimer::timeout, this, [this] {
        // Cleared before refresh(), which then finds a snapshot that differs in the saved note and
        // redraws the footer.
        savedNoteShowing_ = false;
        refresh();
    });
    // The store also signals changes that do not concern this card; the snapshot comparison in
    // refresh() makes those cheap.
    connect(&store_, &DeviceStore::changed, this, &ConfigurationCard::refresh);
    refresh();
}

// Lays out two grid rows for each level: controls on the even row and a rule on the odd row below.
// The columns are label, slider, value and colour; green leaves the slider column empty and puts
// its quiet text in the value column.
QWidget* ConfigurationCard::buildLevels() {
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    levelsHeading_ = groupHeading(group);
    layout->addWidget(levelsHeading_);
    layout->addSpacing(metrics::groupHeadingBelow);

    auto* table = new QGridLayout;
    table->setContentsMargins(0, 0, 0, 0);
    table->setHorizontalSpacing(columnGap);
    table->setVerticalSpacing(0);
    // The slider column takes all the spare width, so the others stay as narrow as their content.
    table->setColumnStretch(1, 1);
    table->setColumnMinimumWidth(1, sliderMinimumWidth);
    for (std::size_t index = 0; index < levelOrder.size(); ++index) {
        auto& row = rows_[index];
        row.level = levelOrder[index];
        // Indexes 0 to 3 give grid rows 0, 2, 4 and 6, which leaves 1, 3 and 5 for the rules.
        const int gridRow = static_cast<int>(index) * 2;
        row.label = new LevelRowLabel;
        table->addWidget(row.label, gridRow, 0);
        if (row.level == LevelName::Green) {
            row.quiet = new QLabel;
            row.quiet->setTextFormat(Qt::PlainText);
            setStyleClass(row.quiet, QStringLiteral("muted small"));
            table->addWidget(padded(row.quiet), gridRow, 2);
        } else {
            row.slider = new QSlider(Qt::Horizontal);
            row.slider->setObjectName(thresholdObjectName(row.level));
            row.slider->setFocusPolicy(Qt::StrongFocus);
            row.slider->setSingleStep(1);
            // Two steps of 0.5, so a page key moves the threshold by 1 dBA.
            row.slider->setPageStep(2);
            row.value = new ValueBox;
            const auto level = row.level;
            // valueChanged also fires when code moves the thumb, which is why refresh() and
            // moveThreshold() block the slider's signals around setValue(). The position is turned
            // back into a level here: 125 becomes 62.5.
            connect(row.slider, &QSlider::valueChanged, this,
                    [this, level](int position) { moveThreshold(level, position * thresholdStep); });
            table->addWidget(padded(row.slider), gridRow, 1);
            table->addWidget(padded(row.value, Qt::AlignRight), gridRow, 2);
        }
        row.colour = new ColourField(timing_.flashPhase);
        row.colour->setObjectName(colourObjectName(row.level));
        row.colour->setBlinking(row.level == LevelName::Max);
        const auto level = row.level;
        // The colour goes into the draft as it comes. refresh() then checks it, and keeps the save
        // button off while a colour is not a valid hex value.
        connect(row.colour, &ColourField::colourEdited, this,
                [this, level](const QString& colour) { store_.updateDraft(colourPatch(level, colour)); });
        table->addWidget(padded(row.colour), gridRow, 3);
        // The last level gets no rule below it.
        if (index + 1 < levelOrder.size()) {
            table->addWidget(new RuleLine, gridRow + 1, 0, 1, 4);
        }
    }
    layout->addLayout(table);

    orderWarning_ = warningLine(group);
    coloursWarning_ = warningLine(group);
    layout->addSpacing(metrics::paragraphAbove);
    layout->addWidget(orderWarning_);
    layout->addWidget(coloursWarning_);
    // Takes up the spare height when the neighbouring group is taller, so the table stays at the
    // top.
    layout->addStretch(1);
    return group;
}

QWidget* ConfigurationCard::buildLightAndResponse() {
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lightHeading_ = groupHeading(group);
    layout->addWidget(lightHeading_);
    layout->addSpacing(metrics::groupHeadingBelow);

    brightness_ = new SliderField(group);
    brightness_->setObjectName(QStringLiteral("brightnessField"));
    brightness_->setUnit(QStringLiteral("%"));
    connect(brightness_, &SliderField::valueChanged, this, [this](double value) {
        // The field reports a double but the draft holds a whole number, so the value is rounded,
        // not cut off.
        store_.updateDraft({.brightness = static_cast<int>(std::lround(value))});
    });
    response_ = new SliderField(group);
    response_->setObjectName(QStringLiteral("responseField"));
    response_->setUnit(QStringLiteral("%"));
    connect(response_, &SliderField::valueChanged, this, &ConfigurationCard::moveResponse);
    layout->addWidget(brightness_);
    layout->addWidget(response_);
    layout->addStretch(1);
    return group;
}

QWidget* ConfigurationCard::buildFooter() {
    auto* footer = new QWidget;
    auto* layout = new QVBoxLayout(footer);
    // Clear of the warnings above, as far as a slider field keeps below itself.
    layout->setContentsMargins(0, metrics::sliderFieldBelow, 0, 0);
    layout->setSpacing(footerBelowLine);
    layout->addWidget(new RuleLine);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("configurationNote"));
    note_->setTextFormat(Qt::PlainText);
    save_ = new Button(QString(), Button::Variant::Primary);
    save_->setObjectName(QStringLiteral("saveToDevice"));
    // The pointers become QPointers in the call, which lets the coroutine notice when either
    // object has gone.
    connect(save_, &QPushButton::clicked, this, [this] { saveFlow(this, &store_); });
    // The note takes the free width and so holds the button at the right edge, even when its text
    // is empty.
    line->addWidget(note_, 1);
    line->addWidget(save_);
    layout->addLayout(line);
    return footer;
}

const ConfigurationCard::LevelRow& ConfigurationCard::row(LevelName level) const {
    // The result is dereferenced unchecked, which relies on buildLevels() having given a row to
    // each level. It must not be called before that.
    return *std::find_if(rows_.begin(), rows_.end(),
                         [level](const LevelRow& each) { return each.level == level; });
}

// Returns null for green, so a caller that loops over the levels has to check.
QSlider* ConfigurationCard::thresholdSlider(LevelName level) const {
    return row(level).slider;
}

ValueBox* ConfigurationCard::thresholdValue(LevelName level) const {
    return row(level).value;
}

ColourField* ConfigurationCard::colourField(LevelName level) const {
    return row(level).colour;
}

LevelRowLabel* ConfigurationCard::rowLabel(LevelName level) const {
    return row(level).label;
}

QString ConfigurationCard::footerText() const {
    return note_->text();
}

// Limits a requested threshold to the room its neighbours and the device limits leave, stores it,
// and corrects the thumb if the request went too far. If the room is 60 to 69 and the thumb is
// dragged to 70.5, the draft gets 69 and the thumb returns to position 138.
void ConfigurationCard::moveThreshold(LevelName level, double value) {
    const auto& draft = store_.draft();
    if (!draft || level == LevelName::Green) {
        return;
    }
    const auto room = thresholdRoom(thresholdSetting(level), *draft, store_.limits(), thresholdGap);
    const double bounded = clamp(value, room.low, room.high);
    store_.updateDraft(thresholdPatch(level, bounded));
    // Exact comparison works here because a value within the bounds comes out of the clamp
    // unchanged.
    if (bounded == value) {
        return;
    }
    // The thumb goes back to the bound at once: when the draft already holds it, the store has
    // nothing new to redraw.
    for (const auto& row : rows_) {
        if (row.level == level && row.slider) {
            // Without the blocker, setValue() would emit valueChanged and call this method again
            // from within itself. The slider still repaints.
            const QSignalBlocker quiet(row.slider);
            row.slider->setValue(sliderPosition(bounded));
        }
    }
}

// The slider runs against the averaging length, so that further along means faster. With a longest
// averaging of 10, position 1 gives 10, position 8 gives 3 and position 10 gives 1.
void ConfigurationCard::moveResponse(double position) {
    const int longest = store_.limits().averagingMax;
    const auto averaging = static_cast<int>(clamp(longest + 1 - std::lround(position), 1, longest));
    // Averaging and smoothing are both derived from one speed and stored in a single patch, so the
    // draft does not pass through a state where only one of them has moved.
    const auto settings = settingsFromSpeed(speedFromAveraging(averaging, store_.limits()), store_.limits());
    store_.updateDraft({.averaging = settings.averaging, .smoothing = settings.smoothing});
}

// Starting a running timer restarts it, so a second save while the note is up gives it a full
// interval again.
void ConfigurationCard::showSavedNote() {
    savedNoteShowing_ = true;
    savedNoteTimer_.start();
    refresh();
}

// Static and given QPointers, because the card or the store may be destroyed while a step is
// awaited. Each pointer is checked again after a wait before it is used.
QCoro::Task<> ConfigurationCard::saveFlow(QPointer<ConfigurationCard> card, QPointer<DeviceStore> store) {
    if (!store) {
        co_return;
    }
    auto applying = store->apply();
    const bool applied = co_await std::move(applying);
    // The error banner says why a step failed.
    if (!applied || !store) {
        co_return;
    }
    auto saving = store->save();
    const bool saved = co_await std::move(saving);
    // The store's save counts even if the card has gone by now; only the note needs the card.
    if (saved && card) {
        card->showSavedNote();
    }
}

QWidget* ConfigurationCard::mainAction() const {
    return save_;
}

void ConfigurationCard::refresh() {
    Shown now{store_.draft(), store_.limits(), store_.dirtyFields(),
              store_.state() == ConnectionState::Connected && !store_.busy(), savedNoteShowing_};
    if (shown_ == now) {
        return;
    }
    // Recorded before any widget is touched, so a refresh() set off during the redraw finds the
    // same snapshot and returns.
    shown_ = std::move(now);
    // Created before the first change and kept to the end of the method, since the redraw can
    // disable the focused control and Qt takes the focus away from a disabled widget.
    const CardFocusKeeper keeper(*this);
    setTitle(message("configuration"));
    connectHint_->setText(message("connectToConfigure"));
    const auto& draft = store_.draft();
    connectHint_->setVisible(!draft);
    settings_->setVisible(draft.has_value());
    // With no draft there are no values to show. The controls keep their old contents, hidden with
    // settings_, until a draft arrives and the snapshot differs.
    if (!draft) {
        return;
    }
    const auto& limits = store_.limits();
    const auto dirty = store_.dirtyFields();
    const bool enabled = store_.state() == ConnectionState::Connected && !store_.busy();
    const auto number = [this](double value, int decimals) {
        return formatNumber(locale(), value, decimals);
    };
    const auto unit = message("dba");

    levelsHeading_->setText(message("soundLevels"));
    lightHeading_->setText(message("lightAndResponse"));

    bool coloursComplete = true;
    for (const auto& row : rows_) {
        const auto label = message(levelLabelKey(row.level));
        row.label->setText(label);
        // A row is marked as changed when its colour or its threshold differs; green can only
        // differ in colour.
        bool rowDirty = dirty.contains(colourSetting(row.level));
        if (row.slider) {
            const double threshold = numericValue(*draft, thresholdSetting(row.level)).value_or(0);
            rowDirty = rowDirty || dirty.contains(thresholdSetting(row.level));
            // Covers setRange() as well as setValue(), since a new range can move the thumb. An
            // unblocked signal would be handled as if the user had dragged it.
            const QSignalBlocker quiet(row.slider);
            // The range comes before the value because a slider cuts a value to its current range.
            // With Qt's initial 0 to 99, a threshold of 62.5 at position 125 would end up at 99.
            row.slider->setRange(sliderPosition(limits.threshMinDba), sliderPosition(limits.threshMaxDba));
            row.slider->setValue(sliderPosition(threshold));
            row.slider->setEnabled(enabled);
            row.slider->setToolTip(
                message("thresholdTitle", {{u"label", label}, {u"value", number(threshold, 1)}}));
            const auto thresholdName = message(thresholdNameKey(row.level));
            row.slider->setAccessibleName(
                message("settingWithUnit", {{u"setting", thresholdName}, {u"unit", unit}}));
            // The slider counts half steps; its description gives the value as shown.
            row.slider->setAccessibleDescription(number(threshold, 1) + u' ' + unit);
            row.value->setSettingName(thresholdName);
            row.value->setValue(number(threshold, 1));
            row.value->setUnit(unit);
            row.value->setEnabled(enabled);
        } else {
            row.quiet->setText(message("quiet"));
        }
        row.label->setDirty(rowDirty);
        const auto colour = colorForLevel(*draft, row.level);
        // One invalid colour keeps this false for the remaining rows, and that shows the warning
        // and disables saving below.
        coloursComplete = coloursComplete && isHexColour(colour);
        row.colour->setColour(colour);
        row.colour->setToolTip(message("colourTitle", {{u"label", label}}));
        row.colour->setColourName(message(colourNameKey(row.level)));
        row.colour->setEnabled(enabled);
    }

    // A wrong order only shows its warning; the save button below depends on the colours, not on
    // this.
    const bool ordered = thresholdsInOrder(*draft);
    const auto orderLabels =
        QStringList{message(levelLabelKey(LevelName::Orange)), message(levelLabelKey(LevelName::Red)),
                    message(levelLabelKey(LevelName::Max))}
            .join(QStringLiteral(" < "));
    orderWarning_->setText(message("thresholdOrder", {{u"labels", orderLabels}}));
    orderWarning_->setVisible(!ordered);
    coloursWarning_->setText(message("coloursInvalid"));
    coloursWarning_->setVisible(!coloursComplete);

    brightness_->setLabel(message("brightness"));
    brightness_->setRange(0, limits.brightnessMax, 1);
    brightness_->setValue(draft->brightness);
    // The slider works in the device's own units, from 0 to brightnessMax, while the readout
    // beside it is a percentage. With a maximum of 200, a draft value of 50 sits at position 50.
    brightness_->setReadout(number(brightnessPercent(draft->brightness, limits.brightnessMax), 0));
    brightness_->setDirty(dirty.contains(ConfigField::Brightness));
    brightness_->setSliderToolTip(message("brightness"));
    brightness_->setEnabled(enabled);

    const int longest = limits.averagingMax;
    response_->setLabel(message("responseSpeed"));
    response_->setRange(1, longest, 1);
    // The inverse of the mapping in moveResponse(), and the two must change together. With a
    // longest averaging of 10, an averaging of 3 shows at position 8, and position 8 leads back to
    // 3.
    response_->setValue(longest + 1 - draft->averaging);
    response_->setReadout(number(std::round(speedFromAveraging(draft->averaging, limits) * 100), 0));
    // This one control writes both fields, so a difference in either marks it.
    response_->setDirty(dirty.contains(ConfigField::Averaging) || dirty.contains(ConfigField::Smoothing));
    response_->setSliderToolTip(message("responseHint"));
    response_->setEnabled(enabled);

    // The saved note takes precedence over the count, so edits made while it is up are counted in
    // the footer only once its timer runs out.
    if (savedNoteShowing_) {
        note_->setText(message("savedToDevice"));
        setStyleClass(note_, QStringLiteral("small accent"));
    } else {
        // Counts settings, not controls: one move of the response slider can add two.
        const auto count = static_cast<int>(dirty.size());
        note_->setText(
            count > 0 ? message("unsavedChanges", {{u"count", number(count, 0)}, {u"s", pluralSuffix(count)}})
                      : QString());
        setStyleClass(note_, QStringLiteral("small muted"));
    }

    save_->setText(message("saveToDevice"));
    save_->setToolTip(message("saveToDeviceTitle"));
    save_->setEnabled(enabled && !dirty.isEmpty() && coloursComplete);
}

void ConfigurationCard::resizeEvent(QResizeEvent* event) {
    Card::resizeEvent(event);
    // Called on each resize, but it regroups only when the window crosses the narrow width.
    arrange();
}

void ConfigurationCard::changeEvent(QEvent* event) {
    Card::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        // Texts and number formats are not part of the snapshot, so without this reset refresh()
        // would find nothing new and leave the old language on screen.
        shown_.reset();
        refresh();
    }
}

void ConfigurationCard::arrange() {
    // The window's width decides, not the card's. At 719 pixels the groups stack, at 720 they
    // stand side by side.
    const bool stacked = window()->width() < narrowWidth;
    // arranged_ lets the first call through. stacked_ starts as false, so a wide window would
    // otherwise look already arranged and the groups would never enter the grid.
    if (arranged_ && stacked == stacked_) {
        return;
    }
    arranged_ = true;
    stacked_ = stacked;
    // Taking a widget out of a layout does not delete it, so its state survives the move. On the
    // first call there is nothing to take out.
    groups_->removeWidget(levels_);
    groups_->removeWidget(lightAndResponse_);
    groups_->addWidget(levels_, 0, 0);
    groups_->addWidget(lightAndResponse_, stacked ? 1 : 0, stacked ? 0 : 1);
    // Side by side the groups share the width 1.5 : 1.
    groups_->setColumnStretch(0, stacked ? 1 : 3);
    // Reset to 0 when stacked, or the empty second column would keep claiming a share of the
    // width.
    groups_->setColumnStretch(1, stacked ? 0 : 2);
}

} // namespace quorvane
