#pragma once

#include <QString>

namespace quorvane {

// Resource path of the firmware image built into the program.
QString bundledFirmwarePath();

} // namespace quorvane
