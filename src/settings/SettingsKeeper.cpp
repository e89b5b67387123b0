/*
 * Watches a DeviceStore on behalf of its settings: the record in use is backed up just before a
 * change is sent, and after a firmware update the settings read back are compared with that
 * record. keep() runs on aboutToChangeSettings and follow() on each changed signal; beforeUpdate_
 * carries the record from one to the other. A difference is held in changedByUpdate_ until it is
 * dismissed, restored through the store's draft, or replaced by the next update.
 */
#include "SettingsKeeper.h"

#include "device/Error.h"
#include "store/DeviceConfigPatch.h"
#include "store/DeviceStore.h"

namespace quorvane {
namespace {

// The values are matched by position, so their order here must follow that of DeviceConfigPatch.
// Every field is given, so nothing of an earlier draft stays mixed in.
DeviceConfigPatch wholePatch(const DeviceConfig& config) {
    return {config.threshOrange, config.threshRed, config.threshMax,  config.colorGreen, config.colorOrange,
            config.colorRed,     config.colorMax,  config.brightness, config.averaging,  config.smoothing};
}

} // namespace

SettingsKeeper::SettingsKeeper(DeviceStore& store, SettingsBackups backups, Clock now, QObject* parent)
    : QObject(parent)
    , store_(&store)
    , backups_(std::move(backups))
    , now_(std::move(now)) {
    // Direct: the backup is on disk before the store sends anything.
    QObject::connect(&store, &DeviceStore::aboutToChangeSettings, this, &SettingsKeeper::keep,
                     Qt::DirectConnection);
    QObject::connect(&store, &DeviceStore::changed, this, &SettingsKeeper::follow);
}

std::optional<SettingsRecord> SettingsKeeper::current(const QString& reason) const {
    if (!store_ || !store_->identity() || !store_->storedConfig()) {
        return std::nullopt;
    }
    return SettingsRecord{now_().toUTC(), *store_->identity(), reason, *store_->storedConfig()};
}

void SettingsKeeper::keep(const QString& reason) {
    auto record = current(reason);
    if (!record) {
        return;
    }
    // A failed backup is recorded and logged but does not stop the change; the record in memory
    // still serves the comparison after an update.
    try {
        backups_.write(*record);
        backupFailure_.reset();
    } catch (const Error& failure) {
        backupFailure_ = failure.message();
        qWarning("settings backup: %s", failure.what());
    }
    // Compares just the beginning of the reason, because the version follows it.
    if (reason.startsWith(beforeFirmwareReason({}))) {
        beforeUpdate_ = std::move(record);
        changedByUpdate_.reset();
    }
    Q_EMIT changed();
}

void SettingsKeeper::follow() {
    if (!beforeUpdate_ || !store_) {
        return;
    }
    const auto& update = store_->update();
    if (!update) {
        if (!store_->busy()) {
            // The update ended without coming back on a new image: nothing was changed by it.
            beforeUpdate_.reset();
        }
        return;
    }
    if (update->phase != UpdatePhase::Done) {
        return;
    }
    // Taken out before comparing, so further changed signals in the Done phase do not bring back a
    // difference the user has dismissed.
    const auto kept = std::exchange(beforeUpdate_, std::nullopt);
    // The settings were read again when the indicator came back from its restart.
    if (store_->storedConfig() && store_->identity() && store_->identity()->id == kept->device.id &&
        *store_->storedConfig() != kept->config) {
        changedByUpdate_ = kept;
        Q_EMIT changed();
    }
}

void SettingsKeeper::dismissChangedByUpdate() {
    if (changedByUpdate_) {
        changedByUpdate_.reset();
        Q_EMIT changed();
    }
}

bool SettingsKeeper::loadIntoDraft(const SettingsRecord& record) {
    if (!store_ || !store_->draft()) {
        return false;
    }
    store_->updateDraft(wholePatch(record.config));
    return true;
}

QCoro::Task<bool> SettingsKeeper::restoreChangedByUpdate() {
    // Either object may be destroyed while this coroutine is suspended, so both are watched
    // through QPointer and tested again after each wait before they are used.
    const QPointer<SettingsKeeper> alive(this);
    if (!changedByUpdate_) {
        co_return false;
    }
    const QPointer<DeviceStore> store = store_;
    if (!loadIntoDraft(*changedByUpdate_)) {
        co_return false;
    }
    // As the configuration card's Save: send the changed fields, then make them permanent.
    const bool applied = co_await store->apply();
    if (!applied || !store) {
        co_return false;
    }
    const bool saved = co_await store->save();
    if (saved && alive) {
        dismissChangedByUpdate();
    }
    co_return saved;
}

} // namespace quorvane
