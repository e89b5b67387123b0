#pragma once

#include "Card.h"

#include <QPointer>

class QLabel;
class QWidget;

namespace quorvane {

class Button;
class DeviceStore;

// The firmware card: the installed and backup firmware of the connected indicator, the verdict on
// the built-in image or the last failed update with a retry, the development-key note, and the trial
// note with a button that keeps the running firmware. The buttons are disabled while the store is
// busy. It keeps no state of its own: `refresh` sets every part from the store.
class FirmwarePanel : public Card {
    Q_OBJECT

public:
    explicit FirmwarePanel(DeviceStore& store, QWidget* parent = nullptr);

    void refresh();
    // "Retry update" while it shows, else "Keep this firmware" while it shows.
    QWidget* mainAction() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QPointer<DeviceStore> store_;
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
