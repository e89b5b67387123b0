#pragma once

#include <QString>

namespace quorvane {

// Why the indicator's settings are about to change, as DeviceStore::aboutToChangeSettings tells it
// and a settings file's "reason" keeps it.
inline QString beforeSaveReason() {
    return QStringLiteral("before save");
}
inline QString beforeFirmwareReason(const QString& version) {
    return QStringLiteral("before firmware ") + version;
}

} // namespace quorvane
