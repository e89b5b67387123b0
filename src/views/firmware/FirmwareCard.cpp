/*
 * Builds the rows of the firmware card once, and from then on changes only their texts, style,
 * visibility and enabled state. Each change of the store calls `refresh`, which compares a
 * snapshot of what the card depends on with the last one drawn and stops when they are equal. The
 * buttons ask the store to act, and the result comes back through that same signal. After a retry
 * a flag also reserves the room of the failure rows until the update has an outcome.
 */
#include "FirmwareCard.h"

#include "FirmwareTexts.h"
#include "store/DeviceStore.h"
#include "views/i18n/Messages.h"
#include "views/style/Button.h"
#include "views/style/FocusReturn.h"
#include "views/style/Style.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace quorvane {

namespace {

constexpr int listRowSpacing = 4;
constexpr int listColumnSpacing = 14;
constexpr int listBelow = 14;
constexpr int listFontPixels = 13;
constexpr int actionsAbove = 4;
constexpr int actionsBelow = 12;
constexpr int actionSpacing = 8;

QLabel* paragraph(const QString& objectName, const QString& classes, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    setStyleClass(label, classes);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(0, metrics::paragraphAbove, 0, 0);
    return label;
}

QLabel* listCell(const QString& objectName, const QString& classes, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    setStyleClass(label, classes);
    label->setTextFormat(Qt::PlainText);
    auto font = label->font();
    font.setPixelSize(listFontPixels);
    label->setFont(font);
    return label;
}

// A row of class "fw-actions" holding one button.
QWidget* actionRow(const QString& objectName, Button* button, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    setStyleClass(row, QStringLiteral("fw-actions"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, actionsAbove, 0, actionsBelow);
    layout->setSpacing(actionSpacing);
    layout->addWidget(button);
    // The stretch takes the spare width, which leaves the button at the leading edge of the row.
    layout->addStretch(1);
    return row;
}

} // namespace

// Members are initialised in the order the class declares them, so `statusList_` must stay
// declared before the four cells that take it as their parent.
FirmwareCard::FirmwareCard(DeviceStore& store, QWidget* parent)
    : Card(message("firmware"), parent)
    , store_(&store)
    , connectNote_(paragraph(QStringLiteral("connectToSeeFirmware"), QStringLiteral("muted"), body()))
    , statusList_(new QWidget(body()))
    , installedTerm_(listCell(QStringLiteral("installedTerm"), QStringLiteral("muted"), statusList_))
    , installedValue_(listCell(QStringLiteral("installedValue"), QString(), statusList_))
    , backupTerm_(listCell(QStringLiteral("backupTerm"), QStringLiteral("muted"), statusList_))
    , backupValue_(listCell(QStringLiteral("backupValue"), QString(), statusList_))
    , noStatusNote_(paragraph(QStringLiteral("noFirmwareState"), QStringLiteral("muted"), body()))
    , failureNote_(paragraph(QStringLiteral("updateFailed"), QStringLiteral("small bad"), body()))
    , retryButton_(new Button(QString(), Button::Variant::Primary))
    , decisionNote_(paragraph(QStringLiteral("updateDecision"), QStringLiteral("muted small"), body()))
    , developmentKeyNote_(paragraph(QStringLiteral("developmentKey"), QStringLiteral("muted small"), body()))
    , trialNote_(paragraph(QStringLiteral("onTrial"), QStringLiteral("muted small"), body()))
    , keepButton_(new Button(QString(), Button::Variant::Default)) {
    setObjectName(QStringLiteral("firmwarePanel"));
    retryButton_->setObjectName(QStringLiteral("retryUpdate"));
    keepButton_->setObjectName(QStringLiteral("keepThisFirmware"));
    // Both buttons were created without a parent; adding them to the row's layout makes the row
    // their owner.
    retryRow_ = actionRow(QStringLiteral("retryActions"), retryButton_, body());
    keepRow_ = actionRow(QStringLiteral("trialActions"), keepButton_, body());

    statusList_->setObjectName(QStringLiteral("firmwareStatusList"));
    setStyleClass(statusList_, QStringLiteral("kv"));
    auto* list = new QGridLayout(statusList_);
    list->setContentsMargins(0, 0, 0, listBelow);
    list->setHorizontalSpacing(listColumnSpacing);
    list->setVerticalSpacing(listRowSpacing);
    list->addWidget(installedTerm_, 0, 0);
    list->addWidget(installedValue_, 0, 1);
    list->addWidget(backupTerm_, 1, 0);
    list->addWidget(backupValue_, 1, 1);
    list->setColumnStretch(1, 1);
    // The second column takes the spare width, so a long description wraps there while the terms
    // keep to one line.
    installedValue_->setWordWrap(true);
    backupValue_->setWordWrap(true);

    auto* layout = bodyLayout();
    layout->addWidget(connectNote_);
    layout->addWidget(statusList_);
    layout->addWidget(noStatusNote_);
    layout->addWidget(failureNote_);
    layout->addWidget(retryRow_);
    layout->addWidget(decisionNote_);
    layout->addWidget(developmentKeyNote_);
    layout->addWidget(trialNote_);
    layout->addWidget(keepRow_);
    layout->addStretch(1);

    connect(retryButton_, &Button::clicked, this, [this] {
        if (store_) {
            // Set before the call, so that a refresh the call sets off already sees it. The flag
            // is part of the snapshot, so setting it alone is enough to make the next refresh run
            // in full.
            keepOutcomeRoom_ = true;
            store_->retryUpdate();
        }
    });
    connect(keepButton_, &Button::clicked, this, [this] {
        if (store_) {
            // Not waited for: the card follows the store, which reports a failure in its banner.
            store_->confirmFirmware();
        }
    });
    connect(&store, &DeviceStore::changed, this, &FirmwareCard::refresh);
    // `shown_` is still empty here and so equals no snapshot, which makes this first call set
    // every part.
    refresh();
}

FirmwareCard::Shown FirmwareCard::shownNow() const {
    // A store that has been destroyed reads as disconnected with nothing known. The room flag
    // belongs to the card and is carried in either case.
    if (!store_) {
        return {.keepOutcomeRoom = keepOutcomeRoom_};
    }
    // The values are matched to the fields of `Shown` by position, so both lists must keep the
    // same order. A new input to `refresh` has to be added to both, or a change in it alone would
    // not be drawn.
    return {store_->state(),         store_->firmware(),       store_->updateFailure(), store_->busy(),
            store_->firmwareKnown(), store_->updateDecision(), store_->update(),        keepOutcomeRoom_};
}

void FirmwareCard::refresh() {
    if (shown_ == shownNow()) {
        return;
    }
    // Stays in scope until `refresh` returns, so it spans all the disabling and hiding below.
    const CardFocusKeeper keeper(*this);
    connectNote_->setText(message("connectToSeeFirmware"));
    installedTerm_->setText(message("installed"));
    backupTerm_->setText(message("backup"));
    noStatusNote_->setText(message("noFirmwareState"));
    developmentKeyNote_->setText(message("developmentKey"));
    retryButton_->setText(message("retryUpdate"));
    keepButton_->setText(message("keepThisFirmware"));
    keepButton_->setToolTip(message("keepThisFirmwareTitle"));

    const bool connected = store_ && store_->state() == ConnectionState::Connected;
    // Without a connection, whatever the store still holds is passed over, and every part except
    // the connect note ends up hidden.
    const auto firmware = connected ? store_->firmware() : std::nullopt;
    const auto failure = connected ? store_->updateFailure() : std::nullopt;
    const bool busy = connected && store_->busy();
    const auto numberLocale = locale();

    // Without a status the labels keep their old texts, which is harmless because the list is
    // hidden further down.
    if (firmware) {
        installedValue_->setText(describeSlot(firmware->running, numberLocale));
        backupValue_->setText(describeSlot(firmware->golden, numberLocale));
    }
    if (failure) {
        // A failure with a kept version names that version and leaves out the reason; without one,
        // the reason is given.
        failureNote_->setText(
            failure->keptVersion
                ? message("updateKeptPrevious",
                          {{u"version", failure->version}, {u"previous", *failure->keptVersion}})
                : message("updateFailed", {{u"version", failure->version}, {u"reason", failure->reason}}));
    }
    retryButton_->setEnabled(!busy);

    // The decision's line; none while an update failure is shown, or when the update runs by itself.
    std::optional<QString> decisionLine;
    bool decisionIsBad = false;
    if (connected && !failure) {
        const auto decision = store_->updateDecision();
        const auto blocker = decision.reason ? blockerText(*decision.reason) : QString();
        switch (decision.kind) {
        case UpdateKind::Current:
            decisionLine = message("upToDate");
            break;
        case UpdateKind::Refused:
            decisionLine = message("notUpdating", {{u"blocker", blocker}});
            decisionIsBad = true;
            break;
        case UpdateKind::Unavailable:
            // A status not read (yet) says nothing of a firmware older than the update system.
            if (store_->firmwareKnown() || !decision.reason ||
                decision.reason->code != UpdateReasonCode::PreUpdateFirmware) {
                // With `PreUpdateFirmware` as the reason, the line therefore waits until
                // `firmwareKnown` is true. Any other reason, or none, shows it at once.
                decisionLine = message("noAutomaticUpdate", {{u"blocker", blocker}});
            }
            break;
        case UpdateKind::Update:
            break;
        }
    }
    if (decisionLine) {
        // The same label serves both kinds of line, so its class is set each time; otherwise a
        // refusal's "bad" look would stay on a later "up to date".
        setStyleClass(decisionNote_,
                      decisionIsBad ? QStringLiteral("small bad") : QStringLiteral("muted small"));
        decisionNote_->setText(*decisionLine);
    }

    const bool onTrial = firmware && firmware->state == TrialState::Trial;
    if (onTrial) {
        trialNote_->setText(message("onTrial", {{u"backup", describeSlot(firmware->golden, numberLocale)}}));
    }
    keepButton_->setEnabled(!busy);

    // Only the retry button sets the flag; this block can keep it or clear it.
    if (keepOutcomeRoom_) {
        // The update the retry asked for is about to start, or runs (the link drops while the
        // indicator restarts); anything else is its outcome.
        const auto& update = store_ ? store_->update() : std::nullopt;
        const bool running = update && update->phase != UpdatePhase::Done;
        const bool starting = connected && !update && store_->updateDecision().kind == UpdateKind::Update;
        // Right after a retry there is no update yet and the decision is `Update`, so `starting`
        // keeps the room. Once an update exists in a phase other than `Done`, `running` keeps it,
        // connected or not. At `Done` both are false, and a failure clears the flag whatever the
        // other two say.
        keepOutcomeRoom_ = !failure && (running || starting);
    }
    for (auto* part : {static_cast<QWidget*>(failureNote_), retryRow_}) {
        // Retaining the size makes a hidden row still take its place in the layout. It is set
        // before the visibility below, so the rows never give up their room for a moment in
        // between.
        auto policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(keepOutcomeRoom_);
        part->setSizePolicy(policy);
    }

    // Each part shown or hidden once, so that a focused button keeps its focus across redraws.
    connectNote_->setVisible(!connected);
    statusList_->setVisible(firmware.has_value());
    // While connected but before the status is known, neither the list nor this note shows; the
    // note means that the status is known and there is none.
    noStatusNote_->setVisible(connected && !firmware && store_->firmwareKnown());
    failureNote_->setVisible(failure.has_value());
    retryRow_->setVisible(failure.has_value());
    decisionNote_->setVisible(decisionLine.has_value());
    developmentKeyNote_->setVisible(firmware && firmware->developmentKey);
    trialNote_->setVisible(onTrial);
    keepRow_->setVisible(onTrial);
    // After the outcome's room, which this may have let go.
    shown_ = shownNow();
}

QWidget* FirmwareCard::mainAction() const {
    // `isVisible` is true only if the ancestors are visible too, so a card on a hidden page has no
    // main action. The button returned may be disabled, as it is while the store is busy.
    if (retryRow_->isVisible()) {
        return retryButton_;
    }
    return keepRow_->isVisible() ? keepButton_ : nullptr;
}

void FirmwareCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        setTitle(message("firmware"));
        // The snapshot records neither language nor locale, so `refresh` would find nothing
        // changed and return; emptying it forces a full pass.
        shown_.reset();
        refresh();
    } else if (event->type() == QEvent::LocaleChange) {
        // The slot descriptions are built with the widget's locale, so they have to be made again.
        // The title does not depend on it.
        shown_.reset();
        refresh();
    }
    Card::changeEvent(event);
}

} // namespace quorvane
