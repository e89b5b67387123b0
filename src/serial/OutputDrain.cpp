#include "OutputDrain.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <sys/ioctl.h>

namespace quorvane {

// tcdrain has no time-out: a device that stops taking data (a USB device that keeps refusing what
// is sent) would hold the bridge's thread, and every command after it, for good. What tcdrain
// waits on is the driver's output queue, so that queue is watched here instead, with a bound.
std::optional<QString> drainOutput(int descriptor, std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    const QDeadlineTimer deadline(limit);
    for (;;) {
        int pending = 0;
        if (::ioctl(descriptor, TIOCOUTQ, &pending) == -1) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            return qt_error_string(error);
        }
        if (pending <= 0 || deadline.hasExpired()) {
            return std::nullopt;
        }
        // A short nap: at 115200 baud a 64-byte piece takes under 6 ms to leave.
        std::this_thread::sleep_for(
            std::min<std::chrono::nanoseconds>(500us, deadline.remainingTimeAsDuration()));
    }
}

} // namespace quorvane
