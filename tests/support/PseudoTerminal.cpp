/*
 * Opens a raw pseudo-terminal pair and plays the far end through the controller descriptor. Both
 * descriptors start open and hold -1 once closed, which makes releaseDevice and hangUp harmless to
 * repeat and lets the destructor call them after a test already has.
 */
#include "PseudoTerminal.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace quorvane::testing {

PseudoTerminal::PseudoTerminal() {
    std::array<char, 256> name{};
    termios settings{};
    cfmakeraw(&settings);
    if (openpty(&controller_, &device_, name.data(), &settings, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    devicePath_ = QString::fromLocal8Bit(name.data());
}

PseudoTerminal::~PseudoTerminal() {
    releaseDevice();
    hangUp();
}

void PseudoTerminal::releaseDevice() {
    if (device_ >= 0) {
        ::close(device_);
        device_ = -1;
    }
}

void PseudoTerminal::write(const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from the first byte not yet
        // taken.
        const auto count =
            ::write(controller_, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0) {
            throw std::runtime_error("write to pseudo-terminal failed");
        }
        written += count;
    }
}

QByteArray PseudoTerminal::read(std::chrono::milliseconds wait) {
    pollfd watched{controller_, POLLIN, 0};
    // A timeout, a poll error and a hang-up with nothing left to read all give an empty array.
    if (::poll(&watched, 1, static_cast<int>(wait.count())) <= 0 || !(watched.revents & POLLIN)) {
        return {};
    }
    std::array<char, 4096> buffer{};
    const auto count = ::read(controller_, buffer.data(), buffer.size());
    return count > 0 ? QByteArray(buffer.data(), count) : QByteArray();
}

QByteArray PseudoTerminal::readExactly(qsizetype count, std::chrono::milliseconds wait) {
    QByteArray received;
    QDeadlineTimer deadline(wait);
    while (received.size() < count && !deadline.hasExpired()) {
        // Each read gets only the time still left, so several small arrivals share one deadline;
        // when it passes, what has come so far is returned.
        received += read(std::chrono::milliseconds(deadline.remainingTime()));
    }
    return received;
}

void PseudoTerminal::hangUp() {
    if (controller_ >= 0) {
        ::close(controller_);
        controller_ = -1;
    }
}

} // namespace quorvane::testing
