#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace quorvane::testing {

// A pseudo-terminal pair in raw mode, for driving serial code with real reads and writes.
// The controller side plays the far end of the wire; `devicePath` is what a client opens.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString devicePath() const { return devicePath_; }
    int controllerFd() const { return controller_; }

    // Drops our own handle on the device side, so that the controller sees a hang-up once the
    // last client closes it.
    void releaseDevice();
    void write(const QByteArray& bytes);
    // Reads what has arrived within `wait`, returning as soon as something came.
    QByteArray read(std::chrono::milliseconds wait);
    // Reads until `count` bytes have come or `wait` has passed.
    QByteArray readExactly(qsizetype count, std::chrono::milliseconds wait);
    // Closes the controller side: clients see the device vanish, as when it is unplugged.
    void hangUp();

private:
    int controller_ = -1;
    int device_ = -1;
    QString devicePath_;
};

} // namespace quorvane::testing
