/*
 * Hands the transport factory the mock flag and a callback that builds the serial transport over a
 * bridge, using its own copy of the extra ports.
 */
#include "DesktopTransport.h"

#include "NativeSerialTransport.h"
#include "SerialBridge.h"
#include "TransportFactory.h"

namespace quorvane::host {

std::unique_ptr<Transport> createDesktopTransport(const CommandLine& options) {
    return createTransport(TransportOptions{
        .mockRequested = options.mock,
        .makeNative = [offered = options.extraPorts]() -> std::unique_ptr<Transport> {
            return std::make_unique<NativeSerialTransport>(std::make_unique<SerialBridge>(offered));
        },
    });
}

} // namespace quorvane::host
