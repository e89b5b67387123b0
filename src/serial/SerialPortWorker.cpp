#include "SerialPortWorker.h"

#include "OutputDrain.h"
#include "PortListing.h"
#include "PortReader.h"
#include "ThreadJob.h"
#include "device/Error.h"

#include <QByteArrayView>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <limits>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quorvane {
namespace {

// Fails the write; what the port has not sent yet must not go out later, glued to the next command.
[[noreturn]] void failWrite(QSerialPort& port, const QString& reason) {
    port.clear(QSerialPort::Output);
    throw Error(QStringLiteral("write failed: ") + reason);
}

// Hands the bytes straight to the open descriptor (which Qt opened non-blocking), as much at once
// as the system takes. Going through QSerialPort's buffer and waitForBytesWritten costs an
// event-dispatch round per call; writing in small pieces costs a system call per piece and wakes
// the reader at the far end once per piece (22 times for one firmware chunk). The time-out rule
// needs neither: each wait for room is bounded, so a port that takes nothing for that long fails
// the write however long the text is.
void writeAll(QSerialPort& port, QByteArrayView bytes) {
    const int descriptor = static_cast<int>(port.handle());
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), static_cast<size_t>(bytes.size()));
        if (written > 0) {
            bytes = bytes.sliced(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            failWrite(port, qt_error_string(errno));
        }
        pollfd waitFor{descriptor, POLLOUT, 0};
        const int ready = ::poll(&waitFor, 1, SerialPortWorker::writeTimeoutMs);
        if (ready == 0) {
            failWrite(port, QStringLiteral("Operation timed out"));
        }
        if (ready < 0 && errno != EINTR) {
            failWrite(port, qt_error_string(errno));
        }
        if (ready > 0 && (waitFor.revents & POLLOUT) == 0) {
            failWrite(port, qt_error_string(EIO));
        }
    }
}

// Qt files a port held by another program (EBUSY, or its lock file taken) under the same error as
// a port this user may not open; only the latter is fixed by access rights. Qt takes the text of
// a failed open from errno, so the text tells EACCES apart.
ErrorKind openFailureKind(const QSerialPort& port) {
    return port.error() == QSerialPort::PermissionError && port.errorString() == qt_error_string(EACCES)
               ? ErrorKind::PortAccessDenied
               : ErrorKind::Other;
}

} // namespace

SerialPortWorker::SerialPortWorker(QStringList offeredPorts)
    : offeredPorts_(std::move(offeredPorts)) {
}

QList<SerialPortRecord> SerialPortWorker::listPorts() const {
    return listSerialPorts(offeredPorts_);
}

OpenedPort SerialPortWorker::open(const QString& path, quint32 baud) {
    return state_.run([&](std::optional<OpenPort>& slot) {
        // The previous port goes first, without a closed report; a failure below leaves none open.
        slot.reset();

        if (baud > static_cast<quint32>(std::numeric_limits<qint32>::max())) {
            throw Error(QStringLiteral("cannot open %1: unsupported baud rate %2").arg(path).arg(baud));
        }
        auto port = std::make_unique<QSerialPort>();
        port->setPortName(path);
        port->setBaudRate(static_cast<qint32>(baud));
        port->setDataBits(QSerialPort::Data8);
        port->setParity(QSerialPort::NoParity);
        port->setStopBits(QSerialPort::OneStop);
        port->setFlowControl(QSerialPort::NoFlowControl);
        if (!port->open(QIODevice::ReadWrite)) {
            throw Error(QStringLiteral("cannot open %1: %2").arg(path, port->errorString()),
                        openFailureKind(*port));
        }
        // Both may fail on lines without modem control (pseudo-terminals); the port works anyway.
        port->setDataTerminalReady(true);
        port->clear(QSerialPort::AllDirections);
        port->clearError();

        // Qt reports a read that ends the link with whatever errno the system noted last (a hung-up
        // terminal reads end-of-file, which sets none), so the bridge reads the descriptor itself
        // and Qt's own reader stays off: Qt turns it on again only when asked to read, which the
        // bridge never does.
        for (auto* notifier : port->findChildren<QSocketNotifier*>()) {
            if (notifier->type() == QSocketNotifier::Read) {
                notifier->setEnabled(false);
            }
        }
        QSerialPort* const opened = port.get();
        connect(opened, &QSerialPort::errorOccurred, this,
                [this, opened](QSerialPort::SerialPortError error) { noticeFailure(opened, error); });
        slot.emplace();
        slot->path = path;
        slot->port = std::move(port);
        slot->serial = ++lastSerial_;
        return OpenedPort{path, static_cast<int>(opened->handle()), slot->serial};
    });
}

std::optional<QString> SerialPortWorker::openPath() {
    return state_.run([](std::optional<OpenPort>& slot) -> std::optional<QString> {
        return slot ? std::optional<QString>(slot->path) : std::nullopt;
    });
}

void SerialPortWorker::write(QByteArrayView bytes) {
    state_.run([&](std::optional<OpenPort>& slot) {
        if (!slot) {
            throw Error(QStringLiteral("no port is open"));
        }
        if (slot->loss) {
            throw Error(QStringLiteral("write failed: ") + *slot->loss);
        }
        QSerialPort& port = *slot->port;
        const int descriptor = static_cast<int>(port.handle());
        try {
            writeAll(port, bytes);
            // Every byte has been handed to the system; wait, within the write time-out, until the
            // driver has sent it too. A drain cut short by the time-out counts as done (the next
            // write's own time-out catches a port that takes nothing); a port that cannot even tell
            // what it holds fails the write.
            if (const auto failure = drainOutput(descriptor, std::chrono::milliseconds(writeTimeoutMs))) {
                throw Error(QStringLiteral("flush failed: ") + *failure);
            }
        } catch (const Error&) {
            // A write may be the first to find the device gone; that ends the link as a read
            // would. Qt may have noticed already, when the failed write dropped what was queued.
            if (!slot->loss && PortReader::hungUp(descriptor)) {
                reportLoss(*slot, qt_error_string(EIO));
            }
            throw;
        }
    });
}

void SerialPortWorker::close() {
    state_.run([](std::optional<OpenPort>& slot) { slot.reset(); });
}

void SerialPortWorker::shutDown() {
    {
        // Withdrawn before the port closes; not held while it closes, which may report.
        const std::lock_guard lock(atOnce_);
        atOnceDescriptor_ = -1;
    }
    state_.release();
}

void SerialPortWorker::commandQueued() {
    const std::lock_guard lock(atOnce_);
    ++commandsQueued_;
}

void SerialPortWorker::commandDone() {
    publishDescriptor();
    const std::lock_guard lock(atOnce_);
    --commandsQueued_;
}

bool SerialPortWorker::writeAtOnce(QByteArrayView& bytes) {
    const std::lock_guard lock(atOnce_);
    if (commandsQueued_ > 0 || atOnceDescriptor_ < 0) {
        return false;
    }
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(atOnceDescriptor_, bytes.data(), static_cast<size_t>(bytes.size()));
        if (written > 0) {
            bytes = bytes.sliced(written);
        } else if (written == 0 || errno != EINTR) {
            // Full, or failing: the command finds out which, waits or says so.
            return false;
        }
    }
    int unsent = 0;
    return ::ioctl(atOnceDescriptor_, TIOCOUTQ, &unsent) == 0 && unsent == 0;
}

void SerialPortWorker::publishDescriptor() {
    const OpenPort* const open = state_.isPoisoned() ? nullptr : state_.openPort();
    const int descriptor = open != nullptr && !open->loss ? static_cast<int>(open->port->handle()) : -1;
    const std::lock_guard lock(atOnce_);
    atOnceDescriptor_ = descriptor;
}

void SerialPortWorker::noticeLoss(quint64 serial, const QString& reason) {
    if (OpenPort* const open = state_.openPort(); open != nullptr && open->serial == serial && !open->loss) {
        reportLoss(*open, reason);
    }
}

void SerialPortWorker::releaseLost(quint64 serial) {
    // A hung-up port stays readable for good, so it is let go of rather than watched in vain.
    if (OpenPort* const open = state_.openPort(); open != nullptr && open->serial == serial && open->loss) {
        open->port->close();
    }
}

bool SerialPortWorker::event(QEvent* event) {
    return ThreadJob::run(event) || QObject::event(event);
}

void SerialPortWorker::noticeFailure(QSerialPort* port, QSerialPort::SerialPortError error) {
    // A resource error means the device is gone, whichever operation noticed it first; Qt takes
    // its text from errno right after the call that failed.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) {
        return;
    }
    OpenPort* const open = state_.openPort();
    if (open == nullptr || open->port.get() != port || open->loss) {
        return;
    }
    reportLoss(*open, port->errorString());
}

void SerialPortWorker::reportLoss(OpenPort& open, const QString& reason) {
    // The port stays registered as open until it is closed or another one is opened.
    open.loss = reason;
    publishDescriptor();
    // Its reader lets go of the port (`releaseLost`) once it has heard this.
    Q_EMIT portLost(open.path + QStringLiteral(" disconnected: ") + reason, open.serial);
}

} // namespace quorvane
