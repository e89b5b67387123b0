/*
 * Wraps errno-style system calls: error numbers become text, and a write is repeated until every
 * byte is taken.
 */
#include "PosixCalls.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorvane {

QString systemError(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

int writeAll(int descriptor, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), std::size_t(bytes.size()));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // A write may take only part: after 4096 of 10000 bytes, the next round offers the
        // remaining 5904.
        bytes = bytes.sliced(qsizetype(written));
    }
    return 0;
}

} // namespace quorvane
