#pragma once

#include "device/DeviceModel.h"
#include "device/ReplyGrammar.h"

#include <QString>

#include <optional>

namespace quorvane {

// Some settings with new values, as a view edits them; the fields left empty stay as they are.
// The same record the reply grammar fills with the settings a reply held.
using DeviceConfigPatch = PartialDeviceConfig;

// `config` with the patch's values in place of its own; no value is checked.
DeviceConfig patched(DeviceConfig config, const DeviceConfigPatch& patch);

} // namespace quorvane
