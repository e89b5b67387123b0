#pragma once

#include "device/DeviceModel.h"
#include "store/SettingsChangeReason.h"

#include <QDateTime>
#include <QString>

namespace quorvane {

// One indicator's settings as a file keeps them: where and when they came from, and why.
struct SettingsRecord {
    QDateTime savedAt; // UTC
    DeviceIdentity device;
    // "manual", "before save" or "before firmware <version>".
    QString reason;
    DeviceConfig config;

    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

inline QString manualReason() {
    return QStringLiteral("manual");
}

} // namespace quorvane
