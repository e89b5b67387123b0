#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace quorvane::testing {

// A serial client on a terminal device, raw, as any serial program opens a port: what a person
// with a terminal program sees, byte for byte.
class TerminalClient {
public:
    static constexpr std::chrono::milliseconds patience{10000};

    explicit TerminalClient(const QString& path);
    ~TerminalClient();
    TerminalClient(const TerminalClient&) = delete;
    TerminalClient& operator=(const TerminalClient&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void close();

    // Sends one command line (LF added) and returns what came back up to and including the
    // prompt "> " (or up to `ending`), or what came with "<read ended>" / "<write failed>" appended.
    QByteArray exchange(const QByteArray& line, const QByteArray& ending = "> ");
    // The byte count of the next read, or 0 / -1 when the device went away, -2 when nothing came.
    long long nextReadResult();

private:
    int fd_ = -1;
};

// The bytes of one exchange: the echo, CR LF, the reply line, CR LF and the prompt.
QByteArray framed(const QByteArray& command, const QByteArray& reply);

} // namespace quorvane::testing
