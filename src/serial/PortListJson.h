#pragma once

#include "SerialHost.h"

#include <QByteArray>
#include <QList>

namespace quorvane {

// The port listing as one JSON array of objects with the keys path, label, manufacturer, product,
// serialNumber, vid, pid and likelyQuorvane, always all present and in that order (null where
// absent). QJsonObject would sort the keys, so the objects are written here.
QByteArray portListJson(const QList<SerialPortRecord>& ports);

} // namespace quorvane
