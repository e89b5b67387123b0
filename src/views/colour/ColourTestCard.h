#pragma once

#include "views/style/Card.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace quorvane {

class ColourPicker;
class DeviceStore;

struct ColourTestTiming {
    // The light receives at most one colour per interval, always the latest.
    std::chrono::milliseconds throttle{120};
};

// The colour test card: a picker whose colour is held on the indicator's light while connected,
// at most one colour per throttle interval and the first of a burst one interval after it was
// picked. A pointer press anywhere outside the card (the top bar, another card, the background,
// another window of the application) drops what is still to be sent and gives the light back to the
// live level with `resumeLive`. The card watches the application's presses only from its first
// queued colour up to that press.
class ColourTestCard : public Card {
    Q_OBJECT

public:
    explicit ColourTestCard(DeviceStore& store, ColourTestTiming timing = {}, QWidget* parent = nullptr);
    ~ColourTestCard() override;
    ColourTestCard(const ColourTestCard&) = delete;
    ColourTestCard& operator=(const ColourTestCard&) = delete;

    // The picker's colour, "#RRGGBB"; white at first.
    const QString& colour() const { return colour_; }
    // The colour waiting for the next send, if any.
    const std::optional<QString>& pendingColour() const { return pending_; }
    bool isSendTimerRunning() const { return sendTimer_.isActive(); }
    bool isWatchingPresses() const { return watchingPresses_; }
    ColourPicker* picker() const { return picker_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void take(const QString& colour);
    void sendPending();
    void releaseLight();
    void watchPresses(bool watch);
    bool isInside(QObject* receiver, const QPointF& globalPosition) const;

    QPointer<DeviceStore> store_;
    QString colour_;
    std::optional<QString> pending_;
    QTimer sendTimer_;
    bool watchingPresses_ = false;
    ColourPicker* picker_;
};

} // namespace quorvane
