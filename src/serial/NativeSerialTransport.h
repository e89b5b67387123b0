#pragma once

#include "SerialHost.h"
#include "device/Transport.h"

#include <memory>

namespace quorvane {

// The desktop link: a `Transport` over the host's serial bridge. It keeps no link state of its own;
// the host owns the open port, and the host's failure texts pass through unchanged.
class NativeSerialTransport final : public Transport {
public:
    // Subscribes to the host's data, then to its closed reports, for the transport's whole life,
    // so nothing the port sends after an `open` can be missed. `host` must outlive the transport.
    explicit NativeSerialTransport(SerialHost& host);
    // The same over a host that the transport owns for its whole life.
    explicit NativeSerialTransport(std::unique_ptr<SerialHost> host);
    ~NativeSerialTransport() override;

    TransportKind kind() const override { return TransportKind::Native; }
    bool canEnumerate() const override { return true; }

    QCoro::Task<QList<PortInfo>> listPorts() override;
    // Fails with "a port must be selected" without a path; opens at the indicator's 115200 baud.
    QCoro::Task<PortInfo> open(std::optional<QString> path) override;
    QCoro::Task<> close() override;
    QCoro::Task<> write(QString text) override;

private:
    std::unique_ptr<SerialHost> ownedHost_;
    SerialHost& host_;
    EventHub<QString>::Removal dataSubscription_;
    EventHub<QString>::Removal closedSubscription_;
};

} // namespace quorvane
