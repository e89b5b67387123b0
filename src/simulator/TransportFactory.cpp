#include "TransportFactory.h"

#include "SimulatedDevice.h"
#include "device/Error.h"

#include <QSettings>

namespace quorvane {

std::unique_ptr<Transport> createTransport(TransportOptions options) {
    if (options.simulatedRequested) {
        // The same store as the application's preferences, so the simulated indicator keeps its
        // settings and firmware between runs.
        return std::make_unique<SimulatedDevice>(
            std::make_unique<QSettings>(QStringLiteral("Brindlex"), QStringLiteral("Quorvane Configurator")));
    }
    if (!options.makeNative) {
        throw Error(QStringLiteral("no serial transport is available"));
    }
    auto transport = options.makeNative();
    if (!transport) {
        throw Error(QStringLiteral("no serial transport is available"));
    }
    return transport;
}

} // namespace quorvane
