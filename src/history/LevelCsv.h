#pragma once

#include "device/DeviceModel.h"

#include <QByteArray>
#include <QDateTime>

namespace quorvane {

// One level reading as the history keeps it.
struct LevelSample {
    QDateTime at; // any time zone; written in UTC
    double dba = 0;
    LevelName zone = LevelName::Green;

    friend bool operator==(const LevelSample&, const LevelSample&) = default;
};

// The reading with the zone its level falls in under `config`.
LevelSample levelSample(QDateTime at, double dba, const DeviceConfig& config);

// The CSV of level readings (RFC 4180, CRLF line ends): the header line "time,dBA,zone", then one
// line per reading such as "2026-12-15T09:30:00.250Z,64.5,orange", the time in ISO 8601 UTC with
// milliseconds and the level with one decimal.
QByteArray levelCsvHeader();
QByteArray levelCsvLine(const LevelSample& sample);

} // namespace quorvane
