#pragma once

#include <QByteArrayView>
#include <QString>

namespace quorvane {

// The system's words for errno `error`.
QString systemError(int error);

// Writes all of `bytes` to `descriptor`, again after an interruption; answers errno when the
// system refuses.
int writeAll(int descriptor, QByteArrayView bytes);

} // namespace quorvane
