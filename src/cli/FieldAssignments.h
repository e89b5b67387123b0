#pragma once

#include "device/DeviceModel.h"
#include "store/DeviceConfigPatch.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace quorvane::cli {

// `set`'s FIELD VALUE pairs as a patch, or the one line that names the first bad pair and what the
// field takes (`limits` only for that hint: the indicator's own are checked once it is connected).
// Checks names and the form of each value: a number, a whole number, a colour.
std::variant<DeviceConfigPatch, QString> parseFieldAssignments(const QStringList& words,
                                                               const DeviceLimits& limits = defaultLimits());

// The line naming what the indicator with `limits` would not take of `current` with the patch
// applied (a value out of range, thresholds out of order); none when all of it fits.
std::optional<QString> checkAssignments(const DeviceConfig& current, const DeviceConfigPatch& patch,
                                        const DeviceLimits& limits);

} // namespace quorvane::cli
