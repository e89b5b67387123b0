#pragma once

#include "device/DeviceModel.h"
#include "firmware/FirmwareImage.h"
#include "settings/SettingsRecord.h"
#include "store/DeviceConfigPatch.h"

#include <QString>

#include <optional>

namespace quorvane::cli {

// What a command takes from the user, read and checked before any port is opened.
struct PreparedInput {
    DeviceConfigPatch patch;               // set
    std::optional<ConfigField> field;      // get FIELD
    std::optional<SettingsRecord> restore; // restore FILE
    QString backupPath;                    // backup FILE
    bool backupIntoFolder = false;         // FILE is a folder: one file per indicator
    std::optional<FirmwareImage> image;    // firmware update: the file's image, else the built-in one
    std::optional<FirmwareImage> builtIn;  // the built-in image, for the verdict on updates
};

} // namespace quorvane::cli
