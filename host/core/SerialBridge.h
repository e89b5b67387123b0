#pragma once

#include "SerialHost.h"

#include <QObject>
#include <QThread>

#include <memory>

namespace quorvane {

class SerialPortWorker;

// The host's serial bridge on Qt Serial Port. The commands run one at a time, in call order, on a
// thread of the bridge's own that owns the port, so the caller's thread never waits on a port. A
// write asked for while no command is queued goes out at once from the caller's thread, as far
// as the port takes it without waiting; the rest follows as a command.
// Received text and the loss of the port reach the listeners on the bridge's own thread, in the
// order read. While that thread lags behind the port by more than the worker's
// `maxUndeliveredChars`, the port is left unread, so a device that never stops talking waits
// instead of filling the memory.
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
    QThread thread_;
    std::unique_ptr<SerialPortWorker> worker_;
};

} // namespace quorvane
