#pragma once

#include "DeviceModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The reply lines the indicator writes for people, read back into records. A line is trimmed,
// then matched from its first character; whatever follows the matched part is ignored. A line
// that matches nothing is skipped, so the parsers never fail: missing data shows as absence.

// The settings found in a "get config" reply; a field stays empty when no line set it.
struct PartialDeviceConfig {
    std::optional<double> threshOrange;
    std::optional<double> threshRed;
    std::optional<double> threshMax;
    std::optional<QString> colorGreen;
    std::optional<QString> colorOrange;
    std::optional<QString> colorRed;
    std::optional<QString> colorMax;
    std::optional<int> brightness;
    std::optional<int> averaging;
    std::optional<double> smoothing;

    friend bool operator==(const PartialDeviceConfig&, const PartialDeviceConfig&) = default;
};

// The limits a "get config" reply tells; the threshold bounds are never learned.
struct LearnedLimits {
    std::optional<int> brightnessMax;
    std::optional<int> averagingMax;
    std::optional<double> smoothingMin;
    std::optional<double> smoothingMax;

    friend bool operator==(const LearnedLimits&, const LearnedLimits&) = default;
};

struct ConfigReading {
    PartialDeviceConfig found;
    // Fields in the order they were first set; a field set again keeps its first place.
    QList<ConfigField> order;
    LearnedLimits learned;

    friend bool operator==(const ConfigReading&, const ConfigReading&) = default;
};

// A complete configuration as the channel hands it on.
struct ConfigReadout {
    DeviceConfig config;
    DeviceLimits limits;
    // Every field once, in the order the store lists changes in.
    QList<ConfigField> order;

    friend bool operator==(const ConfigReadout&, const ConfigReadout&) = default;
};

std::optional<DeviceIdentity> parseIdentity(const QStringList& lines);
BatteryStatus parseBattery(const QStringList& lines);
std::optional<double> parseDba(const QStringList& lines);
ConfigReading parseConfig(const QStringList& lines);

// Fragments that mark the indicator's refusal of a command, matched in lower case anywhere in a line.
QStringList rejectionPhrases();
bool isRejection(const QStringList& lines);

// `base` with every learned limit laid over it.
DeviceLimits withLearnedLimits(DeviceLimits base, const LearnedLimits& learned);

// The channel's demands on a "get config" reply: every field but `colorMax` must be there,
// otherwise throws `Error` "incomplete config reply (missing <names>)". A missing `colorMax`
// repeats `colorRed` and comes last. The limits are the defaults with the learned ones laid over.
ConfigReadout completeConfig(const ConfigReading& reading);

} // namespace quorvane
