/*
 * Moves an end index back over a message and copies what precedes it: "Bad image.. " gives "Bad
 * image.".
 */
#include "FirmwareUpdateFailure.h"

namespace quorvane {

QString failureReason(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    if (end > 0 && text.at(end - 1) == u'.') {
        --end;
    }
    return text.left(end);
}

} // namespace quorvane
