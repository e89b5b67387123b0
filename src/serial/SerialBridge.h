#pragma once

#include "SerialHost.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <memory>

namespace quorvane {

class PortReader;
class SerialPortWorker;
struct OpenedPort;

// The host's serial bridge on Qt Serial Port. The commands run one at a time, in call order, on a
// thread of the bridge's own that owns the port, so the caller's thread never waits on a port. A
// write asked for while no command is queued goes out at once from the caller's thread, as far
// as the port takes it without waiting; the rest follows as a command.
// The open port is read on the caller's thread, the one the bridge lives on, as input arrives
// (`PortReader`): received text and the loss of the port reach the listeners there, in the order
// read. Nothing is read while that thread is busy, so a device that never stops talking waits
// instead of filling the memory.
// Once a port is being closed or another one opened, nothing more is read from it.
class SerialBridge final : public QObject, public SerialHost {
public:
    explicit SerialBridge(QObject* parent = nullptr);
    // `offeredPorts` are listed as indicator ports besides what the system enumerates.
    explicit SerialBridge(QStringList offeredPorts, QObject* parent = nullptr);
    // Lets the commands already asked for finish, closes the port and joins the thread.
    ~SerialBridge() override;

    QCoro::Task<QList<SerialPortRecord>> listPorts() override;
    QCoro::Task<QString> openPort(QString path, std::optional<quint32> baud) override;
    QCoro::Task<std::optional<QString>> isPortOpen() override;
    QCoro::Task<> writePort(QString data) override;
    QCoro::Task<> closePort() override;

protected:
    bool event(QEvent* event) override;

private:
    // No read of the open port from now on.
    void stopReading();
    void startReading(const OpenedPort& opened);
    void portLost(const QString& reason, quint64 serial);

    QThread thread_;
    std::unique_ptr<SerialPortWorker> worker_;
    // Reads the open port; deleted later, since it may be what called us. Owned as a child.
    QPointer<PortReader> reader_;
    quint64 readerSerial_ = 0;
    // Counts the closings and openings asked for; an opening starts its reader only if it was the
    // last one asked for, since a later one closes its port on the port's thread meanwhile.
    quint64 portRequests_ = 0;
};

} // namespace quorvane
