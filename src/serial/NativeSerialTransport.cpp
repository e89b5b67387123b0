/*
 * Forwards each transport call to a SerialHost and passes the host's data and closed events on to
 * the transport's own listeners, translating only the port records.
 */
#include "NativeSerialTransport.h"

#include "device/Error.h"

namespace quorvane {
namespace {

PortInfo portInfoFrom(const SerialPortRecord& record) {
    return PortInfo{
        .path = record.path,
        .label = record.label,
        .likelyQuorvane = record.likelyQuorvane,
        .vid = record.vid,
        .pid = record.pid,
        .serialNumber = record.serialNumber,
    };
}

} // namespace

NativeSerialTransport::NativeSerialTransport(SerialHost& host)
    : host_(host)
    , dataSubscription_(host_.onData([this](const QString& text) { data_.emit(text); }))
    , closedSubscription_(host_.onClosed([this](const QString& reason) { closed_.emit(reason); })) {
}

// Delegating first binds `host_` while the parameter still owns the host; the move afterwards
// changes the owner but not the address, so the reference stays valid.
NativeSerialTransport::NativeSerialTransport(std::unique_ptr<SerialHost> host)
    : NativeSerialTransport(*host) {
    ownedHost_ = std::move(host);
}

NativeSerialTransport::~NativeSerialTransport() {
    // The handlers capture `this`, so they must be gone before the members are. An owned host is
    // still alive here, since members are destroyed after this body.
    closedSubscription_();
    dataSubscription_();
}

QCoro::Task<QList<PortInfo>> NativeSerialTransport::listPorts() {
    const QList<SerialPortRecord> records = co_await host_.listPorts();
    QList<PortInfo> ports;
    ports.reserve(records.size());
    for (const auto& record : records) {
        ports.append(portInfoFrom(record));
    }
    co_return ports;
}

QCoro::Task<PortInfo> NativeSerialTransport::open(std::optional<QString> path) {
    // An empty path counts as none, and the host is not asked.
    if (!path || path->isEmpty()) {
        throw Error(QStringLiteral("a port must be selected"));
    }
    const QString opened = co_await host_.openPort(*path, indicatorBaudRate);
    // Only the path is known here, so it serves as the label too and the other fields keep their
    // defaults.
    PortInfo port;
    port.path = opened;
    port.label = opened;
    co_return port;
}

QCoro::Task<> NativeSerialTransport::close() {
    co_await host_.closePort();
}

QCoro::Task<> NativeSerialTransport::write(QString text) {
    co_await host_.writePort(std::move(text));
}

} // namespace quorvane
