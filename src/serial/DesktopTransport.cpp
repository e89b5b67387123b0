/*
 * Turns a TransportChoice into the options createTransport takes; the factory for the serial link
 * holds its own copy of the extra ports, so it does not depend on `choice` staying alive.
 */
#include "DesktopTransport.h"

#include "NativeSerialTransport.h"
#include "SerialBridge.h"
#include "simulator/TransportFactory.h"

namespace quorvane {

std::unique_ptr<Transport> createDesktopTransport(const TransportChoice& choice) {
    return createTransport(TransportOptions{
        .simulatedRequested = choice.simulated,
        .makeNative = [offered = choice.extraPorts]() -> std::unique_ptr<Transport> {
            return std::make_unique<NativeSerialTransport>(std::make_unique<SerialBridge>(offered));
        },
    });
}

} // namespace quorvane
