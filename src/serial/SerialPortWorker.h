#pragma once

#include "SerialHost.h"
#include "SerialState.h"

#include <QByteArrayView>
#include <QObject>
#include <QSerialPort>

#include <mutex>
#include <optional>

namespace quorvane {

// A port as `SerialPortWorker::open` opened it: its descriptor may be read on another thread
// until the port is closed (see `PortReader`).
struct OpenedPort {
    QString path;
    int descriptor = -1;
    quint64 serial = 0;
};

// The bridge's commands as they run on its own thread, which owns the open port. Each command
// runs to its end before the next one starts; the loss of the port leaves through `portLost`,
// once. The port is read elsewhere (`PortReader`), which reports a failed read with `noticeLoss`.
// While no command is queued, a write may also go out at once from the thread that asks for it
// (`writeAtOnce`).
class SerialPortWorker final : public QObject {
    Q_OBJECT

public:
    // A port that takes nothing of a write for this long fails it.
    static constexpr int writeTimeoutMs = 50;

    explicit SerialPortWorker(QStringList offeredPorts);

    QList<SerialPortRecord> listPorts() const;
    OpenedPort open(const QString& path, quint32 baud);
    std::optional<QString> openPath();
    void write(QByteArrayView bytes);
    void close();
    // Closes the port before the thread ends; no command runs after this.
    void shutDown();
    // A read of the port opened as `serial` found it gone; reported unless it was already, or
    // that port is no longer the open one.
    void noticeLoss(quint64 serial, const QString& reason);
    // Lets go of the port opened as `serial` once it was lost and nothing reads it any more; it
    // stays registered as open until it is closed.
    void releaseLost(quint64 serial);

    // Each command is counted from when it is handed to this thread (`commandQueued`, on any
    // thread) until it has run (`commandDone`, on this one), so that no write goes out at once
    // ahead of a command asked for before it.
    void commandQueued();
    void commandDone();
    // A write on the asking thread, never waiting: while no command is queued and the port is open
    // and well, hands the system as much of `bytes` as it takes at once and drops that from the
    // front of `bytes`. True when the write is complete: nothing left, and nothing unsent in the
    // driver. Otherwise the rest, maybe all of it, goes through `write` as a command, which
    // waits, fails and reports as it always does. Callable on any thread.
    bool writeAtOnce(QByteArrayView& bytes);

Q_SIGNALS:
    void portLost(const QString& reason, quint64 serial);

protected:
    // Runs the jobs posted to this object.
    bool event(QEvent* event) override;

private:
    void noticeFailure(QSerialPort* port, QSerialPort::SerialPortError error);
    // Reports the loss of the port once, with the error that ended it.
    void reportLoss(OpenPort& open, const QString& reason);
    // Makes the open port's descriptor, or none, the one `writeAtOnce` uses; this thread only,
    // after anything that may have changed the port.
    void publishDescriptor();

    const QStringList offeredPorts_;
    SerialState state_;
    quint64 lastSerial_ = 0;
    // What `writeAtOnce` needs, shared with the asking thread. The descriptor is withdrawn here,
    // under the lock, before the port it belongs to can close or fail.
    std::mutex atOnce_;
    int atOnceDescriptor_ = -1;
    int commandsQueued_ = 0;
};

} // namespace quorvane
