/*
 * Holds the link to one indicator together with what was read over it, and tells listeners when
 * that changes. connect opens the transport, puts a channel on it and fills the state; later
 * commands and polls use that channel, and resetLink drops it with its data when the link ends.
 * Changes are first only marked: one queued flush starts an automatic update if it is due, then
 * emits the signals. Coroutines here may outlive the store, hence the QPointer test between a wait
 * and the next use of a member.
 */
#include "DeviceStore.h"

#include "BoundedWait.h"
#include "FirmwareUpdate.h"
#include "SettingsChangeReason.h"
#include "firmware/BundledFirmware.h"
#include "firmware/FirmwareCommands.h"

#include <utility>

namespace quorvane {
namespace {

// A channel together with the transport it writes to: whoever still holds the channel keeps the
// transport alive too, also after the store is gone.
struct ChannelOverTransport {
    ChannelOverTransport(std::shared_ptr<Transport> link, DeviceChannelTiming timing)
        : transport(std::move(link))
        , channel(*transport, timing) {}

    // Declared before the channel because members are built in this order and destroyed in
    // reverse: the channel takes a reference to the transport, which must exist first and go last.
    std::shared_ptr<Transport> transport;
    DeviceChannel channel;
};

// Gives run<bool> a value to hand back once save() has ended; an exception from save() passes
// through, so true is returned on success only.
QCoro::Task<bool> saveConfirmed(std::shared_ptr<DeviceChannel> channel) {
    co_await channel->save();
    co_return true;
}

// The status is read after the confirmation has ended, so it shows the state that the confirmation
// left behind. Taking the channel by value keeps it alive across both waits.
QCoro::Task<std::optional<FirmwareStatus>> confirmThenReadStatus(std::shared_ptr<DeviceChannel> channel) {
    co_await quorvane::confirmFirmware(channel);
    co_return co_await firmwareStatus(channel);
}

// The set command that carries one field of the draft.
QCoro::Task<QStringList> sendField(std::shared_ptr<DeviceChannel> channel, ConfigField field,
                                   DeviceConfig draft) {
    // This is a plain function that returns the channel's own task. Its channel parameter is gone
    // once it returns, so the caller has to hold the channel until the task ends, as apply does.
    switch (field) {
    case ConfigField::ThreshOrange:
        return channel->setThreshold(QStringLiteral("orange"), draft.threshOrange);
    case ConfigField::ThreshRed:
        return channel->setThreshold(QStringLiteral("red"), draft.threshRed);
    case ConfigField::ThreshMax:
        return channel->setThreshold(QStringLiteral("max"), draft.threshMax);
    case ConfigField::ColorGreen:
        return channel->setColor(QStringLiteral("green"), draft.colorGreen);
    case ConfigField::ColorOrange:
        return channel->setColor(QStringLiteral("orange"), draft.colorOrange);
    case ConfigField::ColorRed:
        return channel->setColor(QStringLiteral("red"), draft.colorRed);
    case ConfigField::ColorMax:
        return channel->setColor(QStringLiteral("max"), draft.colorMax);
    case ConfigField::Brightness:
        return channel->setBrightness(draft.brightness);
    case ConfigField::Averaging:
        return channel->setAveraging(draft.averaging);
    case ConfigField::Smoothing:
        return channel->setSmoothing(draft.smoothing);
    }
    // Reached only with a value outside the enumerators; the exception is thrown at the call
    // itself and lands in apply's try block like a refused command.
    throw Error(QStringLiteral("unknown setting"));
}

} // namespace

DeviceStore::DeviceStore(std::unique_ptr<Transport> transport, DeviceStoreTiming timing,
                         QString bundledFirmwarePath, QObject* parent)
    : QObject(parent)
    , timing_(timing)
    , transport_(std::move(transport))
    , firmwareLoader_(std::make_shared<BundledFirmware>(std::move(bundledFirmwarePath))) {
    portTimer_.setInterval(timing_.portListing);
    QObject::connect(&portTimer_, &QTimer::timeout, this, [this] { refreshPorts(); });
    levelTimer_.setInterval(timing_.levelPoll);
    QObject::connect(&levelTimer_, &QTimer::timeout, this, [this] { pollLevel(); });
    batteryTimer_.setInterval(timing_.batteryPoll);
    QObject::connect(&batteryTimer_, &QTimer::timeout, this, [this] { pollBattery(); });

    // The returned function ends the subscription; the destructor calls it, since the callback
    // holds a bare this.
    stopWatchingClosed_ = transport_->onClosed([this](const QString& reason) { linkLost(reason); });
    // Loading runs on by itself and may end before or after a connection is made; either way its
    // end triggers a new look at the automatic update.
    loadBundledFirmware(this, firmwareLoader_);
    restartPortListing();
}

// Listening stops first, so a close reported during the teardown cannot call linkLost on a store
// that is being destroyed. The channel is disposed next, before the transport under it is closed.
DeviceStore::~DeviceStore() {
    stopWatchingClosed_();
    if (const auto channel = std::exchange(channel_, nullptr)) {
        channel->dispose();
    }
    closeQuietly(*transport_);
}

bool DeviceStore::isSimulated() const {
    return transport_->kind() == TransportKind::Simulated;
}

bool DeviceStore::webSerialMissing() const {
    // This edition has no browser serial interface, so a web transport never finds one.
    return transport_->kind() == TransportKind::Web;
}

// Filters on each call and keeps the listing's order; the ports left out here remain in allPorts_.
QList<PortInfo> DeviceStore::ports() const {
    QList<PortInfo> likely;
    for (const auto& port : allPorts_) {
        if (port.likelyQuorvane) {
            likely.append(port);
        }
    }
    return likely;
}

// Compares the draft with what the indicator was last read to hold, not with what it has saved.
// With an orange threshold of 60 in config_ and 65 in draft_, the result holds ThreshOrange.
// Fields missing from the last readout's order are not compared, so apply does not send them.
// Without a connection the list is empty.
QList<ConfigField> DeviceStore::dirtyFields() const {
    QList<ConfigField> dirty;
    if (!config_ || !draft_) {
        return dirty;
    }
    for (const auto field : fieldOrder_) {
        if (!sameField(*config_, *draft_, field)) {
            dirty.append(field);
        }
    }
    return dirty;
}

void DeviceStore::setError(std::optional<QString> message, ErrorKind kind) {
    // Clearing the message also puts the kind back to Other, so no kind outlives the message it
    // described.
    assign(errorKind_, message ? kind : ErrorKind::Other);
    assign(error_, std::move(message));
}

QCoro::Task<> DeviceStore::refreshPorts() {
    const QPointer<DeviceStore> alive(this);
    // This copy keeps the transport alive through the wait even if the store is deleted meanwhile.
    const auto transport = transport_;
    std::optional<QList<PortInfo>> listed;
    std::optional<QString> failure;
    try {
        listed = co_await transport->listPorts();
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    if (!alive) {
        co_return;
    }
    if (listed) {
        assign(allPorts_, std::move(*listed));
    } else {
        // The earlier list stays in place when a listing fails.
        setError(failure);
    }
}

// Everything read goes into locals first and reaches the members only after the whole exchange has
// succeeded, so a failed attempt leaves no half-filled settings. False means no connection was
// made, or the store went away during the attempt.
QCoro::Task<bool> DeviceStore::connect(std::optional<QString> path) {
    const QPointer<DeviceStore> alive(this);
    const auto transport = transport_;
    // Copied now because it is used after waits at which the store may already be gone.
    const auto identifyTimeout = timing_.identify;
    setError(std::nullopt);
    setState(ConnectionState::Connecting);

    std::shared_ptr<DeviceChannel> channel;
    std::optional<PortInfo> opened;
    std::optional<DeviceIdentity> identity;
    std::optional<ConfigReadout> readout;
    std::optional<QString> failure;
    ErrorKind failureKind = ErrorKind::Other;
    try {
        opened = co_await transport->open(path);
        if (!alive) {
            co_return false;
        }
        channel = openChannel();
        // Published before the first command, so that linkLost, disconnect or the destructor can
        // dispose this channel while the exchange is still waiting.
        channel_ = channel;
        co_await channel->sync();
        try {
            identity = co_await channel->identify(identifyTimeout);
        } catch (...) {
            // The first answer may be lost in what the indicator was still sending. A link that went
            // meanwhile has nothing more to say: asking again on the ended channel would only
            // report "device is disconnected" in place of the loss itself.
            if (channel->isDisposed()) {
                throw;
            }
        }
        // Second and last attempt: syncing again comes first, and a failure here is no longer
        // swallowed but ends the connection.
        if (!identity) {
            co_await channel->sync();
            identity = co_await channel->identify(identifyTimeout);
        }
        readout = co_await channel->config();
        if (!alive) {
            co_return false;
        }
        if (channel_ != channel) {
            // The link went while the last reply was on its way.
            throw Error(QStringLiteral("disconnected"));
        }
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the failure is stored and the
        // clean-up, which waits for the close, follows after the block.
        failure = messageOf(std::current_exception());
        failureKind = kindOf(std::current_exception());
    }

    if (failure) {
        if (channel) {
            channel->dispose();
        }
        // Another channel may have taken this place during the waits; only the one opened here is
        // cleared.
        if (alive && channel_ == channel) {
            channel_.reset();
        }
        try {
            co_await transport->close();
        } catch (...) {
            // Closing is best effort; the failure that matters is the one above.
        }
        if (alive) {
            setState(ConnectionState::Disconnected);
            setError(failure, failureKind);
        }
        co_return false;
    }

    // A status kept from another indicator (one that never came back from an update) must not
    // stand for this one's while its own is read below.
    if (firmware_ && (!identity_ || identity_->id != identity->id)) {
        forgetFirmware();
    }
    assign(portPath_, std::optional(opened->path));
    assign(identity_, identity);
    // config_, draft_ and storedConfig_ all start from the same readout, so right after connecting
    // nothing is dirty and nothing counts as unsaved.
    takeReadout(*readout);
    assign(draft_, std::optional(readout->config));
    assign(storedConfig_, std::optional(readout->config));
    assign(limits_, readout->limits);
    // Comes after the fields are filled, because entering Connected starts polling at once.
    setState(ConnectionState::Connected);

    // Entering Connected has stopped the listing timer, so this is a single listing with the port
    // now in use.
    refreshPorts();

    // Two levels: the outer one stays empty when the read failed, the inner one is empty when the
    // read succeeded but brought no status.
    std::optional<std::optional<FirmwareStatus>> status;
    try {
        status.emplace(co_await firmwareStatus(channel));
    } catch (...) {
        // Still connected; the firmware is then unknown, which is not the same as having no status.
    }
    if (!alive) {
        co_return false;
    }
    // If the link ended or was replaced during the read, the status belongs to the earlier link
    // and is dropped. The result is still true, since the connection had been made.
    if (channel_ == channel) {
        if (status) {
            setFirmware(*status);
        } else {
            forgetFirmware();
        }
    }
    co_return true;
}

QCoro::Task<> DeviceStore::disconnect() {
    const QPointer<DeviceStore> alive(this);
    const auto transport = transport_;
    // Has to precede resetLink, which disposes the channel that the command to release the light
    // is sent on.
    co_await resumeLive();
    if (!alive) {
        co_return;
    }
    resetLink();
    // Forgetting the attempted key lets the next connection try the automatic update again.
    // linkLost leaves the guard alone, so a link lost during an update does not start the same
    // update over on reconnecting.
    autoUpdateGuard_ = {};
    assign(updateFailure_, std::optional<FirmwareUpdateFailure>());
    try {
        co_await transport->close();
    } catch (...) {
        // The link is gone for the store either way.
    }
}

void DeviceStore::updateDraft(const DeviceConfigPatch& patch) {
    if (draft_) {
        assign(draft_, std::optional(patched(*draft_, patch)));
    }
}

// Sends the dirty fields one after another, then reads the settings back and takes that readout as
// both config and draft, so the values shown are those the indicator really holds. Having nothing
// to send, or no channel, counts as success.
QCoro::Task<bool> DeviceStore::apply() {
    const auto channel = channel_;
    const auto dirty = dirtyFields();
    if (!channel || dirty.isEmpty()) {
        co_return true;
    }
    const QPointer<DeviceStore> alive(this);
    // A copy, so edits made to the draft during the waits do not mix into the values being sent.
    const DeviceConfig draft = *draft_;
    // While busy_ is set, both polls return without sending, which leaves the channel to these
    // commands.
    setBusy(true);
    setError(std::nullopt);

    std::optional<ConfigReadout> readout;
    std::optional<QString> failure;
    try {
        // The first failing field ends the loop; fields after it are not sent.
        for (const auto field : dirty) {
            co_await sendField(channel, field, draft);
        }
        readout = co_await channel->config();
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    if (!alive) {
        co_return false;
    }
    if (readout) {
        takeReadout(*readout);
        assign(draft_, std::optional(readout->config));
        assign(limits_, readout->limits);
        setBusy(false);
        co_return true;
    }

    setError(failure);
    // The fields the indicator took stop being dirty; the draft keeps the user's values.
    try {
        // Say orange went from 60 to 65 and red from 70 to 75, and red was refused: this readout
        // brings orange 65 and red 70, so only red is still dirty. If this read fails too, config_
        // keeps its old values and both stay dirty.
        readout = co_await channel->config();
    } catch (...) {
        // The banner already says what went wrong.
    }
    if (!alive) {
        co_return false;
    }
    if (readout) {
        takeReadout(*readout);
    }
    setBusy(false);
    co_return false;
}

QCoro::Task<> DeviceStore::holdColor(QString colour) {
    const auto channel = channel_;
    if (!channel) {
        co_return;
    }
    const QPointer<DeviceStore> alive(this);
    // Set before sending and kept on failure: the command may have reached the indicator although
    // its reply was lost, and resumeLive must then still release the light.
    ledHeld_ = true;
    std::optional<QString> failure;
    try {
        co_await channel->ledHold(colour);
    } catch (...) {
        failure = messageOf(std::current_exception());
    }
    if (alive && failure) {
        setError(failure);
    }
}

QCoro::Task<> DeviceStore::resumeLive() {
    const auto channel = channel_;
    if (!channel || !ledHeld_) {
        co_return;
    }
    // Cleared before the wait, so a second call in the meantime returns without sending the
    // command again.
    ledHeld_ = false;
    try {
        co_await channel->ledAuto();
    } catch (...) {
        // The light follows the level again by itself at its next restart.
    }
}

// An empty result from run counts as not saved. storedConfig_ moves only on a confirmed save, so
// after a failure it still shows what was stored before.
QCoro::Task<bool> DeviceStore::save() {
    if (channel_ && storedConfig_) {
        Q_EMIT aboutToChangeSettings(beforeSaveReason());
    }
    const QPointer<DeviceStore> alive(this);
    // What the indicator holds when it says "saved": the settings as read after the last apply.
    const auto saving = config_;
    const auto saved = co_await run<bool>(saveConfirmed);
    if (alive && saved.value_or(false) && saving) {
        assign(storedConfig_, saving);
    }
    co_return saved.value_or(false);
}

// The update asked for by hand: autoUpdateGuard_ is neither read nor set on this path, and an
// empty result means success.
QCoro::Task<std::optional<QString>> DeviceStore::runFirmwareUpdate(FirmwareImage image) {
    const auto failure = co_await attemptUpdate(std::move(image));
    co_return failure ? std::optional(failure->reason) : std::nullopt;
}

QCoro::Task<std::optional<FirmwareUpdateFailure>> DeviceStore::attemptUpdate(FirmwareImage image) {
    FirmwareUpdate update(*this, std::move(image));
    activeUpdate_ = &update;
    co_return co_await update.run();
}

void DeviceStore::abortUpdate() {
    if (updateBlocking() && activeUpdate_) {
        activeUpdate_->cancel();
    }
}

// The decision falls in the next flush, so switching updates on while connected can start one
// without reconnecting.
void DeviceStore::setAutomaticUpdates(bool on) {
    automaticUpdates_ = on;
    noteTriggerInput();
}

void DeviceStore::retryUpdate() {
    // With the key still in place evaluateAutoUpdate would skip this indicator and version, and
    // the retry would do nothing.
    autoUpdateGuard_.attemptedFor.reset();
    assign(updateFailure_, std::optional<FirmwareUpdateFailure>());
    ++retryCount_;
    markChanged();
    noteTriggerInput();
}

QCoro::Task<> DeviceStore::confirmFirmware() {
    const QPointer<DeviceStore> alive(this);
    const auto status = co_await run<std::optional<FirmwareStatus>>(confirmThenReadStatus);
    // An empty outer optional means the run gave no result; the status known so far is then kept.
    if (alive && status) {
        setFirmware(*status);
    }
}

QCoro::Task<> DeviceStore::refreshFirmware() {
    const QPointer<DeviceStore> alive(this);
    const auto status = co_await run<std::optional<FirmwareStatus>>(firmwareStatus);
    if (alive && status) {
        setFirmware(*status);
    }
}

// Closing waits for the light to be released, but no longer than closeRelease; after that the
// release goes on by itself. Without a held light there is nothing to wait for.
QCoro::Task<> DeviceStore::releaseForClose() {
    if (state_ != ConnectionState::Connected || !ledHeld_ || !channel_) {
        co_return;
    }
    auto release = resumeLive();
    co_await finishesWithin(std::move(release), timing_.closeRelease);
}

// Works on its parameters alone: the shared loader lives on in the coroutine when the store is
// deleted during loading, and the image is then discarded.
QCoro::Task<> DeviceStore::loadBundledFirmware(QPointer<DeviceStore> store,
                                               std::shared_ptr<BundledFirmware> loader) {
    auto image = co_await loader->load();
    if (store) {
        store->assign(store->bundledFirmware_, std::move(image));
        store->noteTriggerInput();
    }
}

QCoro::Task<> DeviceStore::closeQuietly(Transport& transport) {
    try {
        // Nothing here touches the transport once its close has begun.
        co_await transport.close();
    } catch (...) {
        // Nothing is waiting for this close.
    }
}

std::shared_ptr<DeviceChannel> DeviceStore::openChannel() const {
    const auto link = std::make_shared<ChannelOverTransport>(transport_, timing_.channel);
    // The pointer leads to the channel but shares ownership of the whole pair, so the last holder
    // of the channel also releases the transport.
    return std::shared_ptr<DeviceChannel>(link, &link->channel);
}

// A loss during an expected restart is not reported as an error. Otherwise the message set here
// survives resetLink, which does not touch error_.
void DeviceStore::linkLost(const QString& reason) {
    if (!expectingReboot_) {
        setError(reason);
    }
    resetLink();
    closeQuietly(*transport_);
}

void DeviceStore::resetLink() {
    // channel_ is emptied before the dispose, so whatever runs during it already finds no channel.
    if (const auto channel = std::exchange(channel_, nullptr)) {
        channel->dispose();
    }
    assign(identity_, std::optional<DeviceIdentity>());
    assign(battery_, std::optional<BatteryStatus>());
    assign(dba_, std::optional<double>());
    assign(config_, std::optional<DeviceConfig>());
    assign(draft_, std::optional<DeviceConfig>());
    assign(storedConfig_, std::optional<DeviceConfig>());
    fieldOrder_.clear();
    forgetFirmware();
    assign(portPath_, std::optional<QString>());
    assign(warmingUp_, true);
    assign(limits_, defaultLimits());
    // Marked here as well because setState returns early when the state is Disconnected already.
    noteTriggerInput();
    setState(ConnectionState::Disconnected);
}

void DeviceStore::setState(ConnectionState state) {
    if (state_ == state) {
        return;
    }
    state_ = state;
    markChanged();
    noteTriggerInput();
    if (state_ == ConnectionState::Connected) {
        startPolling();
    } else {
        stopPolling();
    }
    restartPortListing();
}

// Lists once immediately and then at each interval, also while connecting; a connected store or a
// transport that cannot enumerate gets no timer.
void DeviceStore::restartPortListing() {
    portTimer_.stop();
    if (transport_->canEnumerate() && state_ != ConnectionState::Connected) {
        refreshPorts();
        portTimer_.start();
    }
}

void DeviceStore::startPolling() {
    // A poll still waiting from earlier sees another generation and leaves without clearing its
    // in-flight flag, which is why both flags are reset here.
    ++pollGeneration_;
    levelInFlight_ = false;
    batteryInFlight_ = false;
    if (!timing_.polls) {
        return;
    }
    // The timers must run before the first polls, which return at once when their timer is
    // inactive.
    levelTimer_.start();
    batteryTimer_.start();
    pollLevel();
    pollBattery();
}

void DeviceStore::stopPolling() {
    // Makes readings still on their way count as outdated, so they cannot fill dba_ or battery_
    // after the link has ended.
    ++pollGeneration_;
    // A reading not yet handed out belongs to the polling that ends here.
    polledLevel_.reset();
    levelTimer_.stop();
    batteryTimer_.stop();
}

QCoro::Task<> DeviceStore::pollLevel() {
    const auto channel = channel_;
    // A tick that comes while the previous reading is outstanding is skipped, so slow replies do
    // not pile up requests.
    if (!levelTimer_.isActive() || levelInFlight_ || busy_ || !channel) {
        co_return;
    }
    const QPointer<DeviceStore> alive(this);
    const auto generation = pollGeneration_;
    levelInFlight_ = true;
    std::optional<std::optional<double>> reading;
    try {
        reading.emplace(co_await channel->dba());
    } catch (...) {
        // A missed reading is followed by the next one.
    }
    if (!alive || generation != pollGeneration_) {
        co_return;
    }
    levelInFlight_ = false;
    if (reading) {
        // A reply without a value means the indicator is warming up; dba_ then keeps its last
        // value.
        assign(warmingUp_, !reading->has_value());
        if (*reading) {
            assign(dba_, *reading);
        }
    }
    if (reading) {
        // Queues a flush without marking a change, so a level equal to the last one is handed out
        // too. Of two readings before one flush, the later wins.
        polledLevel_ = *reading;
        queueFlush();
    }
}

// Follows the same guards as pollLevel but only updates the stored status, with no signal of its
// own for each reading.
QCoro::Task<> DeviceStore::pollBattery() {
    const auto channel = channel_;
    if (!batteryTimer_.isActive() || batteryInFlight_ || busy_ || !channel) {
        co_return;
    }
    const QPointer<DeviceStore> alive(this);
    const auto generation = pollGeneration_;
    batteryInFlight_ = true;
    std::optional<BatteryStatus> status;
    try {
        status = co_await channel->battery();
    } catch (...) {
        // A missed reading is followed by the next one.
    }
    if (!alive || generation != pollGeneration_) {
        co_return;
    }
    batteryInFlight_ = false;
    if (status) {
        assign(battery_, status);
    }
}

void DeviceStore::setBusy(bool busy) {
    assign(busy_, busy);
}

void DeviceStore::setUpdate(std::optional<FirmwareUpdateProgress> update) {
    assign(update_, std::move(update));
}

void DeviceStore::setFirmware(std::optional<FirmwareStatus> status) {
    assign(firmwareKnown_, true);
    if (status && updateFailure_ && status->running.version == updateFailure_->version) {
        // The indicator runs the image after all (it came back late, or restarted unasked): a
        // failure saying it kept its previous firmware would be untrue.
        assign(updateFailure_, std::optional<FirmwareUpdateFailure>());
    }
    // An unchanged status triggers nothing, so repeated reads do not lead to repeated update
    // decisions.
    if (!(firmware_ == status)) {
        firmware_ = std::move(status);
        markChanged();
        noteTriggerInput();
    }
}

void DeviceStore::forgetFirmware() {
    setFirmware(std::nullopt);
    // Has to follow setFirmware, which sets this flag to true.
    assign(firmwareKnown_, false);
}

// Leaves the draft alone; apply relies on that after a failure to keep the user's values.
void DeviceStore::takeReadout(const ConfigReadout& readout) {
    fieldOrder_ = readout.order;
    assign(config_, std::optional(readout.config));
}

void DeviceStore::evaluateAutoUpdate() {
    if (!automaticUpdates_ || state_ != ConnectionState::Connected || !identity_ || !bundledFirmware_ ||
        autoUpdateGuard_.running || updateDecision().kind != UpdateKind::Update) {
        return;
    }
    const auto key = identity_->id + u'@' + bundledFirmware_->version;
    if (autoUpdateGuard_.attemptedFor == key) {
        return;
    }
    // Set before the update starts, because the coroutine runs at once up to its first wait and
    // its changes may lead back here.
    autoUpdateGuard_ = AutoUpdateGuard{true, key};
    assign(updateFailure_, std::optional<FirmwareUpdateFailure>());
    autoUpdate(*bundledFirmware_);
}

QCoro::Task<> DeviceStore::autoUpdate(FirmwareImage image) {
    const QPointer<DeviceStore> alive(this);
    auto failure = co_await attemptUpdate(image);
    if (!alive) {
        co_return;
    }
    // Only the running mark is lifted; the key stays, so a failed update is not repeated until
    // retryUpdate or disconnect clears it.
    autoUpdateGuard_.running = false;
    if (failure) {
        failure->reason = failureReason(failure->reason);
        assign(updateFailure_, std::move(failure));
    }
}

void DeviceStore::markChanged() {
    changedPending_ = true;
    queueFlush();
}

void DeviceStore::queueFlush() {
    // Only the call that finds the flag unset posts a flush, so the many changes of one resetLink
    // end in a single changed().
    if (!std::exchange(flushQueued_, true)) {
        QMetaObject::invokeMethod(this, &DeviceStore::flush, Qt::QueuedConnection);
    }
}

void DeviceStore::noteTriggerInput() {
    triggerPending_ = true;
    markChanged();
}

void DeviceStore::flush() {
    // Cleared first, so a change made by a listener during this pass can queue the next one.
    flushQueued_ = false;
    // Runs before the signals, so changes marked by a starting update are announced in this same
    // pass.
    if (std::exchange(triggerPending_, false)) {
        evaluateAutoUpdate();
    }
    if (std::exchange(changedPending_, false)) {
        Q_EMIT changed();
    }
    if (const auto reading = std::exchange(polledLevel_, std::nullopt)) {
        Q_EMIT levelPolled(*reading);
    }
}

} // namespace quorvane
