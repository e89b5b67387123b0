#pragma once

#include "firmware/FirmwareStatus.h"
#include "store/ConnectionState.h"
#include "store/FirmwareUpdateFailure.h"
#include "store/FirmwareUpdateProgress.h"
#include "views/style/Card.h"

#include <QPointer>

#include <optional>

class QLabel;
class QWidget;

namespace quorvane {

class Button;
class DeviceStore;

// The firmware card: the installed and backup firmware of the connected indicator, the verdict on
// the built-in image or the last failed update with a retry, the development-key note, and the trial
// note with a button that keeps the running firmware. The buttons are disabled while the store is
// busy. It keeps no state of its own: `refresh` sets every part from the store.
class FirmwareCard : public Card {
    Q_OBJECT

public:
    explicit FirmwareCard(DeviceStore& store, QWidget* parent = nullptr);

    void refresh();
    // "Retry update" while it shows, else "Keep this firmware" while it shows.
    QWidget* mainAction() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // What the card shows depends on these alone (and on the language); the store also changes
    // with every reading.
    struct Shown {
        ConnectionState state = ConnectionState::Disconnected;
        std::optional<FirmwareStatus> firmware;
        std::optional<FirmwareUpdateFailure> failure;
        bool busy = false;
        bool firmwareKnown = false;
        UpdateDecision decision;
        std::optional<FirmwareUpdateProgress> update;
        bool keepOutcomeRoom = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    Shown shownNow() const;

    QPointer<DeviceStore> store_;
    std::optional<Shown> shown_;
    QLabel* connectNote_;
    QWidget* statusList_;
    QLabel* installedTerm_;
    QLabel* installedValue_;
    QLabel* backupTerm_;
    QLabel* backupValue_;
    QLabel* noStatusNote_;
    QLabel* failureNote_;
    QWidget* retryRow_;
    Button* retryButton_;
    QLabel* decisionNote_;
    QLabel* developmentKeyNote_;
    QLabel* trialNote_;
    QWidget* keepRow_;
    Button* keepButton_;
    // From "Retry update" until the update it starts has an outcome: the failure line and the
    // retry keep their room while hidden, so the page does not jump under the user.
    bool keepOutcomeRoom_ = false;
};

} // namespace quorvane
