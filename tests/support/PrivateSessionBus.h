#pragma once

#include <QByteArray>
#include <QProcess>

namespace quorvane::testing {

// A D-Bus session bus of the test's own (dbus-daemon), named in DBUS_SESSION_BUS_ADDRESS for the
// process and whatever it starts from then on; the accessibility bus and its registry are started
// on it on demand, as on a desktop. Make it before the application object, so that Qt's
// accessibility bridge connects to it.
class PrivateSessionBus {
public:
    static constexpr int patience = 10000; // ms

    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the bus could not be started.
    const QByteArray& address() const { return address_; }

private:
    QProcess daemon_;
    QByteArray address_;
};

} // namespace quorvane::testing
