#pragma once

#include "device/Transport.h"

#include <functional>
#include <memory>

namespace quorvane {

struct TransportOptions {
    // The user asked for the simulated indicator ("--mock").
    bool simulatedRequested = false;
    // Builds the transport to real serial ports; the link layer cannot reach the host's bridge itself.
    std::function<std::unique_ptr<Transport>()> makeNative;
};

// The one transport the store keeps for its whole life. Throws `Error` when no real transport
// can be built and the simulated indicator was not asked for.
std::unique_ptr<Transport> createTransport(TransportOptions options);

} // namespace quorvane
