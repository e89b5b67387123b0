#pragma once

#include "device/DeviceModel.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace quorvane::cli {

// The setting that `DeviceConfig` names `name` ("threshOrange", "colorMax", ...).
std::optional<ConfigField> fieldNamed(const QString& name);
// Every field's name, comma-separated, in the indicator's order.
QString fieldNames();

// A field's value as `get` prints it: thresholds with one decimal, colours as #RRGGBB.
QString fieldValueText(const DeviceConfig& config, ConfigField field);
QJsonValue fieldValueJson(const DeviceConfig& config, ConfigField field);
// Every field by its name.
QJsonObject settingsJson(const DeviceConfig& config);

// "0–31", "0.01–1": what a field takes under `limits`; colours: "#RRGGBB".
QString allowedText(ConfigField field, const DeviceLimits& limits);

} // namespace quorvane::cli
