#include "DesktopTransport.h"

#include "NativeSerialTransport.h"
#include "SerialBridge.h"
#include "TransportFactory.h"

namespace quorvane::host {

std::unique_ptr<Transport> createDesktopTransport(const TransportChoice& choice) {
    return createTransport(TransportOptions{
        .mockRequested = choice.mock,
        .makeNative = [offered = choice.extraPorts]() -> std::unique_ptr<Transport> {
            return std::make_unique<NativeSerialTransport>(std::make_unique<SerialBridge>(offered));
        },
    });
}

} // namespace quorvane::host
