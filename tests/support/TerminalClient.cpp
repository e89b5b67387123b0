/*
 * Opens a terminal device raw and talks to it with plain writes and polled reads. An exchange
 * first writes its whole line, then gathers bytes through readBefore until the ending arrives. One
 * deadline covers the whole reply, so bytes that trickle in do not prolong the wait. Failures come
 * back as marker text or small numbers, which a test's comparison then shows.
 */
#include "TerminalClient.h"

#include <QFile>

#include <algorithm>
#include <array>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace quorvane::testing {
namespace {

// Reads what arrives before `deadline`: the count as read(2) gives it, or -2 when nothing came.
long long readBefore(int fd, std::chrono::steady_clock::time_point deadline, QByteArray& into) {
    pollfd watched{fd, POLLIN, 0};
    // A deadline already past gives 0 here, as a negative timeout would make poll wait without
    // end. A hang-up counts as an event, so the read below gets to report it.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (::poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) {
        return -2;
    }
    std::array<char, 4096> buffer{};
    const auto count = ::read(fd, buffer.data(), buffer.size());
    if (count > 0) {
        into.append(buffer.data(), count);
    }
    return count;
}

} // namespace

TerminalClient::TerminalClient(const QString& path)
    : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (fd_ >= 0) {
        termios settings{};
        ::tcgetattr(fd_, &settings);
        ::cfmakeraw(&settings);
        ::cfsetspeed(&settings, B115200);
        ::tcsetattr(fd_, TCSANOW, &settings);
    }
}

TerminalClient::~TerminalClient() {
    close();
}

void TerminalClient::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Lets the destructor follow an explicit close() without closing a number the system has
        // since given to another file.
        fd_ = -1;
    }
}

QByteArray TerminalClient::exchange(const QByteArray& line, const QByteArray& ending) {
    const QByteArray text = line + '\n';
    qsizetype written = 0;
    while (written < text.size()) {
        const auto count =
            ::write(fd_, text.constData() + written, static_cast<size_t>(text.size() - written));
        if (count <= 0) {
            return "<write failed>";
        }
        written += count;
    }
    QByteArray received;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Looks at the tail alone: bytes that follow the ending in the same read keep the loop
    // waiting.
    while (!received.endsWith(ending)) {
        if (readBefore(fd_, deadline, received) <= 0) {
            return received + "<read ended>";
        }
    }
    return received;
}

long long TerminalClient::nextReadResult() {
    QByteArray ignored;
    return readBefore(fd_, std::chrono::steady_clock::now() + patience, ignored);
}

QByteArray framed(const QByteArray& command, const QByteArray& reply) {
    return command + "\r\n" + reply + "\r\n> ";
}

} // namespace quorvane::testing
