#pragma once

#include "FirmwareImage.h"

#include <QString>

namespace quorvane {

// No image the indicator can hold comes near this; a larger file is refused before it is read.
constexpr qint64 firmwareFileMaxBytes = 16 * 1024 * 1024;

// The image in the `.qfw` file at `path`, checked as the built-in image is. Throws `Error` with
// the first problem: the system's reason when it cannot be read, its size when it is too large,
// or the first check of the image that fails.
FirmwareImage readFirmwareFile(const QString& path);

} // namespace quorvane
