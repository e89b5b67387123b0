#pragma once

#include "FirmwareImage.h"

#include <QByteArray>
#include <QString>

namespace quorvane {

// No image the indicator can hold comes near this; a larger file is refused before it is read.
constexpr qint64 firmwareFileMaxBytes = 16 * 1024 * 1024;

// The bytes of the file at `path`, at most `firmwareFileMaxBytes` of them. Throws `Error` with the
// system's reason when it cannot be read, when it is not a regular file (a pipe, a device), or
// its size when it is too large.
QByteArray readFirmwareFileBytes(const QString& path);

// The image in the `.qfw` file at `path`, checked as the built-in image is. Throws `Error` with
// the first problem: the ones of `readFirmwareFileBytes`, or the first check of the image that fails.
FirmwareImage readFirmwareFile(const QString& path);

} // namespace quorvane
