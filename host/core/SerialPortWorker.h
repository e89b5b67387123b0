#pragma once

#include "SerialHost.h"
#include "SerialState.h"

#include <QByteArrayView>
#include <QObject>
#include <QSerialPort>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

namespace quorvane {

// The bridge's commands as they run on its own thread, which owns the open port. Each command
// runs to its end before the next one starts; received text and the loss of the port leave
// through the two signals, in the order read. While no command is queued, a write may also go out
// at once from the thread that asks for it (`writeAtOnce`).
class SerialPortWorker final : public QObject {
    Q_OBJECT

public:
    // The largest chunk handed on at once.
    static constexpr qint64 readChunkBytes = 2048;
    // The most received text handed on that the listeners have not taken yet; beyond it the port
    // is left unread until they catch up, and the device waits.
    static constexpr qsizetype maxUndeliveredChars = 256 * 1024;
    // A port that takes nothing of a write for this long fails it.
    static constexpr int writeTimeoutMs = 50;

    explicit SerialPortWorker(QStringList offeredPorts);

    QList<SerialPortRecord> listPorts() const;
    QString open(const QString& path, quint32 baud);
    std::optional<QString> openPath();
    void write(QByteArrayView bytes);
    void close();
    // Closes the port before the thread ends; no command runs after this.
    void shutDown();
    // `chars` of the text handed on reach the listeners now; callable on any thread.
    void delivered(qsizetype chars);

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
    void dataReceived(const QString& text);
    void portLost(const QString& reason);

protected:
    // Runs the jobs posted to this object.
    bool event(QEvent* event) override;

private:
    void readAvailable(QSerialPort* port);
    // Reads the open port again once the listeners caught up.
    void resumeReading();
    void noticeFailure(QSerialPort* port, QSerialPort::SerialPortError error);
    // Reports the loss of the port once, with the error that ended it.
    void reportLoss(OpenPort& open, const QString& reason);
    // Makes the open port's descriptor, or none, the one `writeAtOnce` uses; this thread only,
    // after anything that may have changed the port.
    void publishDescriptor();

    const QStringList offeredPorts_;
    SerialState state_;
    // Every read of the open port goes here.
    std::array<char, readChunkBytes> readBuffer_{};
    // Text handed on and not yet taken, counted before it leaves and after it was taken.
    std::atomic<qsizetype> undeliveredChars_ = 0;
    // The port is left unread until the listeners take text again; this thread only.
    bool readingHeld_ = false;
    // What `writeAtOnce` needs, shared with the asking thread. The descriptor is withdrawn here,
    // under the lock, before the port it belongs to can close or fail.
    std::mutex atOnce_;
    int atOnceDescriptor_ = -1;
    int commandsQueued_ = 0;
};

} // namespace quorvane
