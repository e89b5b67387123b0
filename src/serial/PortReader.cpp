#include "PortReader.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace quorvane {

PortReader::PortReader(int descriptor, Listeners listeners, QObject* parent)
    : QObject(parent)
    , descriptor_(descriptor)
    , listeners_(std::move(listeners))
    , input_(descriptor, QSocketNotifier::Read) {
    connect(&input_, &QSocketNotifier::activated, this, &PortReader::readAvailable);
}

void PortReader::stop() {
    input_.setEnabled(false);
}

bool PortReader::hungUp(int descriptor) {
    pollfd probe{descriptor, POLLIN, 0};
    return ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void PortReader::readAvailable() {
    if (!input_.isEnabled()) {
        return;
    }
    const ssize_t count = ::read(descriptor_, buffer_.data(), buffer_.size());
    if (count > 0) {
        // A chunk ending inside a character gives only what is complete so far, maybe nothing.
        // Handed on last: a listener may stop this reader, or have it deleted.
        const QString text = decoder_.decode(QByteArrayView(buffer_.data(), count));
        if (!text.isEmpty()) {
            listeners_.text(text);
        }
        return;
    }
    if (count < 0) {
        const int error = errno;
        if (error != EINTR && error != EAGAIN && error != EWOULDBLOCK) {
            stop();
            listeners_.failed(qt_error_string(error));
        }
        return;
    }
    // A terminal without input may read nothing too, so only a hang-up ends the link here. The
    // system fails every later use of a hung-up port with EIO, and that is the reason given.
    if (hungUp(descriptor_)) {
        stop();
        listeners_.failed(qt_error_string(EIO));
    }
}

} // namespace quorvane
