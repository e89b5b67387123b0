/*
 * Maps each update phase to a fixed lower-case word; the switch has no default, so a value outside
 * the enumerators falls through to a null string.
 */
#include "FirmwareUpdateProgress.h"

namespace quorvane {

QString updatePhaseName(UpdatePhase phase) {
    switch (phase) {
    case UpdatePhase::Uploading:
        return QStringLiteral("uploading");
    case UpdatePhase::Installing:
        return QStringLiteral("installing");
    case UpdatePhase::Reconnecting:
        return QStringLiteral("reconnecting");
    case UpdatePhase::Confirming:
        return QStringLiteral("confirming");
    case UpdatePhase::Done:
        return QStringLiteral("done");
    }
    return {};
}

} // namespace quorvane
