#include "BundledFirmwarePath.h"

namespace quorvane {

QString bundledFirmwarePath() {
    // Set by the build, which also puts the image at this path.
    return QStringLiteral(QUORVANE_BUNDLED_FIRMWARE_PATH);
}

} // namespace quorvane
