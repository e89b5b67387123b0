#pragma once

#include "ConnectionState.h"
#include "DeviceConfigPatch.h"
#include "DeviceStoreTiming.h"
#include "FirmwareUpdateFailure.h"
#include "FirmwareUpdateProgress.h"
#include "assets/BundledFirmwarePath.h"
#include "device/DeviceChannel.h"
#include "device/DeviceModel.h"
#include "device/Error.h"
#include "device/PortInfo.h"
#include "device/ReplyGrammar.h"
#include "device/Transport.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareStatus.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class BundledFirmware;
class FirmwareUpdate;

// The one owner of device state: the transport for its whole life, the channel of the open link,
// and everything known about the connected indicator. Views read the fields below and redraw on
// `changed()`, which comes once per batch of changes, after the event loop's current turn.
//
// The operations never throw: a failure's message goes to `error`. Every coroutine the store
// starts guards itself against the store's destruction, and holds the channel and the transport it
// uses, so the store may be destroyed at any point, also while a poll, a connect or an update waits.
class DeviceStore : public QObject {
    Q_OBJECT

public:
    // An asynchronous step on the channel, for `run`.
    template <typename T>
    using ChannelOperation = std::function<QCoro::Task<T>(std::shared_ptr<DeviceChannel>)>;

    // `transport` comes from `createTransport`; `bundledFirmwarePath` names the built-in image.
    explicit DeviceStore(std::unique_ptr<Transport> transport, DeviceStoreTiming timing = {},
                         QString bundledFirmwarePath = quorvane::bundledFirmwarePath(),
                         QObject* parent = nullptr);
    // Disposes of the channel and starts closing the transport, ignoring a failure.
    ~DeviceStore() override;
    DeviceStore(const DeviceStore&) = delete;
    DeviceStore& operator=(const DeviceStore&) = delete;

    // Published fields.
    TransportKind transportKind() const { return transport_->kind(); }
    // Expires once neither the store nor work it started (a port listing in flight) holds the
    // transport any more.
    std::weak_ptr<const Transport> transportInUse() const { return transport_; }
    bool isSimulated() const;
    bool canEnumerate() const { return transport_->canEnumerate(); }
    bool webSerialMissing() const;
    ConnectionState state() const { return state_; }
    // The listed ports that look like an indicator, in the order of the listing.
    QList<PortInfo> ports() const;
    const std::optional<QString>& portPath() const { return portPath_; }
    const std::optional<DeviceIdentity>& identity() const { return identity_; }
    const std::optional<BatteryStatus>& battery() const { return battery_; }
    const std::optional<double>& dba() const { return dba_; }
    bool warmingUp() const { return warmingUp_; }
    const std::optional<DeviceConfig>& config() const { return config_; }
    const std::optional<DeviceConfig>& draft() const { return draft_; }
    // The settings the indicator keeps across a restart, as far as the store knows: read at
    // connection and replaced by each confirmed save. Applied but unsaved values are not in it.
    const std::optional<DeviceConfig>& storedConfig() const { return storedConfig_; }
    const DeviceLimits& limits() const { return limits_; }
    const DeviceStoreTiming& timing() const { return timing_; }
    // The settings the draft changes, in the order the indicator listed them.
    QList<ConfigField> dirtyFields() const;
    const std::optional<FirmwareStatus>& firmware() const { return firmware_; }
    // True once `firmware` holds what the connected indicator answered, when none means a firmware
    // older than the update system; false while the status is being read or after its read failed.
    bool firmwareKnown() const { return firmwareKnown_; }
    const std::optional<FirmwareImage>& bundledFirmware() const { return bundledFirmware_; }
    const std::optional<FirmwareUpdateProgress>& update() const { return update_; }
    UpdateDecision updateDecision() const { return decideUpdate(bundledFirmware_, firmware_); }
    // An update is under way and covers the window.
    bool updateBlocking() const { return update_ && update_->phase != UpdatePhase::Done; }
    const std::optional<FirmwareUpdateFailure>& updateFailure() const { return updateFailure_; }
    const std::optional<QString>& error() const { return error_; }
    // What `error` reports, for views that say how to fix it; `Other` while there is no error.
    ErrorKind errorKind() const { return errorKind_; }
    bool busy() const { return busy_; }

    // Plain fields: they change without a redraw.
    const QList<PortInfo>& allPorts() const { return allPorts_; }
    bool ledHeld() const { return ledHeld_; }
    bool expectingReboot() const { return expectingReboot_; }

    // None hides the banner.
    void setError(std::optional<QString> message, ErrorKind kind = ErrorKind::Other);
    QCoro::Task<> refreshPorts();
    // True once the indicator is identified and its settings read. Without a path the transport
    // lets the user choose (a transport that cannot enumerate).
    QCoro::Task<bool> connect(std::optional<QString> path);
    QCoro::Task<> disconnect();
    // Without a draft nothing happens.
    void updateDraft(const DeviceConfigPatch& patch);
    // One set command per dirty field, then the settings read again; false on a failure.
    QCoro::Task<bool> apply();
    QCoro::Task<> holdColor(QString colour);
    QCoro::Task<> resumeLive();
    // True when the indicator confirmed the save; false without a channel or on a failure.
    QCoro::Task<bool> save();
    // The operation's result, or none without a channel or on a failure; holds `busy` meanwhile.
    template <typename T>
    QCoro::Task<std::optional<T>> run(ChannelOperation<T> operation);

    // A `FirmwareUpdate` of the connected indicator: upload, install, reconnect, confirm. The failure
    // text, or none.
    QCoro::Task<std::optional<QString>> runFirmwareUpdate(FirmwareImage image);
    // Cancels the update under way (`FirmwareUpdate::cancel`).
    void abortUpdate();
    // Allows one more automatic attempt for the connected indicator.
    void retryUpdate();
    // On by default, as the window wants it. Off: the store updates an indicator's firmware only
    // when `runFirmwareUpdate` asks it to.
    void setAutomaticUpdates(bool on);
    QCoro::Task<> confirmFirmware();
    QCoro::Task<> refreshFirmware();

    // The window is about to close: releases a held colour, waiting for it no longer than the
    // timing's `closeRelease`. Returns at once, having sent nothing, when no colour is held.
    QCoro::Task<> releaseForClose();

Q_SIGNALS:
    void changed();
    // Just before the indicator's settings may change for good: a save ("before save") or a
    // firmware update ("before firmware <version>"). Emitted before anything is sent, while
    // `storedConfig()` still holds the settings the indicator keeps, so a listener can keep them.
    void aboutToChangeSettings(const QString& reason);
    // After each level poll the indicator answered: the reading, or none while the level is not
    // ready. A poll that got no answer tells nothing; the next one follows. Comes with the
    // `changed()` of the same reply, just after it.
    void levelPolled(std::optional<double> dba);

private:
    // The update works the store's link and fields as a step of the store's own.
    friend class FirmwareUpdate;

    struct AutoUpdateGuard {
        bool running = false;
        std::optional<QString> attemptedFor;
    };

    static QCoro::Task<> loadBundledFirmware(QPointer<DeviceStore> store,
                                             std::shared_ptr<BundledFirmware> loader);
    // Closes without keeping the transport alive: the close must not hold what it closes, or a
    // native link's bridge, which completes every command before it goes, could never go.
    static QCoro::Task<> closeQuietly(Transport& transport);

    std::shared_ptr<DeviceChannel> openChannel() const;
    void linkLost(const QString& reason);
    void resetLink();
    void setState(ConnectionState state);
    void restartPortListing();
    void startPolling();
    void stopPolling();
    QCoro::Task<> pollLevel();
    QCoro::Task<> pollBattery();
    void setBusy(bool busy);
    void setUpdate(std::optional<FirmwareUpdateProgress> update);
    void setFirmware(std::optional<FirmwareStatus> status);
    void forgetFirmware();
    void takeReadout(const ConfigReadout& readout);
    void evaluateAutoUpdate();
    QCoro::Task<> autoUpdate(FirmwareImage image);
    // `runFirmwareUpdate` with the whole failure.
    QCoro::Task<std::optional<FirmwareUpdateFailure>> attemptUpdate(FirmwareImage image);
    void markChanged();
    void queueFlush();
    void noteTriggerInput();
    void flush();

    template <typename T>
    void assign(T& field, T value) {
        if (!(field == value)) {
            field = std::move(value);
            markChanged();
        }
    }

    const DeviceStoreTiming timing_;
    // Shared with the coroutines that still use it, so that none outlives it.
    const std::shared_ptr<Transport> transport_;
    const std::shared_ptr<BundledFirmware> firmwareLoader_;
    EventHub<QString>::Removal stopWatchingClosed_;

    ConnectionState state_ = ConnectionState::Disconnected;
    QList<PortInfo> allPorts_;
    std::optional<QString> portPath_;
    std::optional<DeviceIdentity> identity_;
    std::optional<BatteryStatus> battery_;
    std::optional<double> dba_;
    bool warmingUp_ = true;
    std::optional<DeviceConfig> config_;
    std::optional<DeviceConfig> draft_;
    std::optional<DeviceConfig> storedConfig_;
    QList<ConfigField> fieldOrder_;
    DeviceLimits limits_ = defaultLimits();
    std::optional<FirmwareStatus> firmware_;
    bool firmwareKnown_ = false;
    std::optional<FirmwareImage> bundledFirmware_;
    std::optional<FirmwareUpdateProgress> update_;
    std::optional<FirmwareUpdateFailure> updateFailure_;
    std::optional<QString> error_;
    ErrorKind errorKind_ = ErrorKind::Other;
    bool busy_ = false;

    std::shared_ptr<DeviceChannel> channel_;
    bool ledHeld_ = false;
    bool expectingReboot_ = false;
    AutoUpdateGuard autoUpdateGuard_;
    bool automaticUpdates_ = true;
    // The update under way, which `abortUpdate` cancels; it lives in the coroutine that runs it.
    QPointer<FirmwareUpdate> activeUpdate_;
    int retryCount_ = 0;

    QTimer portTimer_;
    QTimer levelTimer_;
    QTimer batteryTimer_;
    // Replies of an earlier polling period change nothing.
    quint64 pollGeneration_ = 0;
    bool levelInFlight_ = false;
    bool batteryInFlight_ = false;

    // One `changed()` per batch, delivered as a posted call: it comes before the window's own
    // (lower priority) paint request, so everything one reply changes is painted in one pass.
    // The reading of a level poll goes out in the same call, for the same reason.
    bool flushQueued_ = false;
    bool changedPending_ = false;
    bool triggerPending_ = false;
    std::optional<std::optional<double>> polledLevel_;
};

template <typename T>
QCoro::Task<std::optional<T>> DeviceStore::run(ChannelOperation<T> operation) {
    const auto channel = channel_;
    if (!channel) {
        co_return std::nullopt;
    }
    const QPointer<DeviceStore> alive(this);
    setBusy(true);
    setError(std::nullopt);
    std::optional<T> result;
    std::optional<QString> failure;
    try {
        auto step = operation(channel);
        result.emplace(co_await std::move(step));
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    if (!alive) {
        co_return std::nullopt;
    }
    if (failure) {
        setError(failure);
    }
    setBusy(false);
    co_return result;
}

} // namespace quorvane
