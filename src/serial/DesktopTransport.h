#pragma once

#include "device/Transport.h"

#include <QStringList>

#include <memory>

namespace quorvane {

// Which link a program of the host talks over.
struct TransportChoice {
    bool simulated = false; // the simulated indicator instead of the serial ports
    QStringList extraPorts; // also offered as indicator ports (virtual terminals, odd adapters)
};

// The transport a store keeps: the simulated indicator with `simulated`, otherwise the serial bridge,
// which also offers the extra paths.
std::unique_ptr<Transport> createDesktopTransport(const TransportChoice& choice);

} // namespace quorvane
