/*
 * Lays a patch over a copy of a settings record, so the caller's own record stays as it was.
 */
#include "DeviceConfigPatch.h"

namespace quorvane {
namespace {

template <typename T>
void take(T& field, const std::optional<T>& value) {
    // Presence alone decides: a patch value of 0 or an empty string still replaces the field.
    if (value) {
        field = *value;
    }
}

} // namespace

DeviceConfig patched(DeviceConfig config, const DeviceConfigPatch& patch) {
    take(config.threshOrange, patch.threshOrange);
    take(config.threshRed, patch.threshRed);
    take(config.threshMax, patch.threshMax);
    take(config.colorGreen, patch.colorGreen);
    take(config.colorOrange, patch.colorOrange);
    take(config.colorRed, patch.colorRed);
    take(config.colorMax, patch.colorMax);
    take(config.brightness, patch.brightness);
    take(config.averaging, patch.averaging);
    take(config.smoothing, patch.smoothing);
    return config;
}

} // namespace quorvane
