#pragma once

#include "DeviceModel.h"

#include <QString>

#include <optional>

namespace quorvane {

// Some settings with new values, as a view edits them; the fields left empty stay as they are.
struct DeviceConfigPatch {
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
};

// `config` with the patch's values in place of its own; no value is checked.
DeviceConfig patched(DeviceConfig config, const DeviceConfigPatch& patch);

} // namespace quorvane
