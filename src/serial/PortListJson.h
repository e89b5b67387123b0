#pragma once

#include "SerialHost.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace quorvane {

// The port listing as one JSON array of objects with the keys path, label, manufacturer, product,
// serialNumber, vid, pid and likelyQuorvane, always all present and in that order (null where
// absent). QJsonObject would sort the keys, so the objects are written here.
// With `probes`, a port whose path it holds gets one more key last, "probe", with that object.
QByteArray portListJson(const QList<SerialPortRecord>& ports, const QMap<QString, QJsonObject>& probes = {});

} // namespace quorvane
