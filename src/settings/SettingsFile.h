#pragma once

#include "SettingsProblem.h"
#include "SettingsRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quorvane {

// A settings file is small; anything larger is refused before it is read.
constexpr qint64 settingsFileMaxBytes = 1024 * 1024;
constexpr int settingsFormatVersion = 1;

// The record as the settings file's JSON text (format "quorvane-settings", version 1).
QByteArray settingsJson(const SettingsRecord& record);

// The record that `json` holds. Checks the form of every field, but not the limits of an indicator:
// throws SettingsFileError naming the first problem.
SettingsRecord parseSettingsJson(QByteArrayView json);

// The first setting that an indicator with `limits` would not take, or that the configuration
// card would refuse (thresholds out of order); none when every value fits.
std::optional<SettingsProblem> checkSettings(const DeviceConfig& config, const DeviceLimits& limits);

// Reads and parses the file at `path`; throws SettingsFileError.
SettingsRecord readSettingsFile(const QString& path);
// Reads, parses and checks the file against `limits`; throws SettingsFileError.
SettingsRecord readSettingsFile(const QString& path, const DeviceLimits& limits);

// Writes the file whole or not at all; throws Error with the system's reason.
void writeSettingsFile(const QString& path, const SettingsRecord& record);

} // namespace quorvane
