#pragma once

#include "SettingsBackups.h"
#include "SettingsRecord.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace quorvane {

class DeviceStore;

// Keeps the connected indicator's settings safe: a backup before every save and every firmware
// update, and after an update a check that the indicator came back with the settings it had.
class SettingsKeeper : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    SettingsKeeper(DeviceStore& store, SettingsBackups backups, Clock now = &QDateTime::currentDateTimeUtc,
                   QObject* parent = nullptr);

    const SettingsBackups& backups() const { return backups_; }

    // The record of the settings the indicator keeps (as last read or saved), for export; none
    // when not connected.
    std::optional<SettingsRecord> current(const QString& reason) const;

    // The settings kept before the last firmware update, when the indicator came back from it with
    // others; none otherwise.
    const std::optional<SettingsRecord>& changedByUpdate() const { return changedByUpdate_; }
    void dismissChangedByUpdate();
    // Why the last backup could not be written; none when it was.
    const std::optional<QString>& backupFailure() const { return backupFailure_; }

    // Puts the record's settings into the store's draft, as an edit does: previewed, not sent until
    // saved. False when no indicator is connected.
    bool loadIntoDraft(const SettingsRecord& record);
    // Puts back the settings kept before the firmware update and saves them on the indicator.
    QCoro::Task<bool> restoreChangedByUpdate();

Q_SIGNALS:
    void changed();

private:
    void keep(const QString& reason);
    void follow();

    QPointer<DeviceStore> store_;
    SettingsBackups backups_;
    Clock now_;
    // The backup taken before the firmware update under way.
    std::optional<SettingsRecord> beforeUpdate_;
    std::optional<SettingsRecord> changedByUpdate_;
    std::optional<QString> backupFailure_;
};

} // namespace quorvane
