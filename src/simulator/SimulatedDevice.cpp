/*
 * Wraps a SimulatedIndicator as a Transport: calls are passed straight on and finish without
 * waiting, while the indicator's output and link losses come back through data_ and closed_.
 */
#include "SimulatedDevice.h"

#include "device/Error.h"

namespace quorvane {

namespace {

QSettings& requireStore(const std::unique_ptr<QSettings>& store) {
    if (!store) {
        throw Error(QStringLiteral("the simulated indicator needs a settings store"));
    }
    return *store;
}

} // namespace

// store_ is declared before indicator_, so it is filled before requireStore() checks it and
// destroyed after the indicator that refers to it. A null store throws here, before an indicator
// exists.
SimulatedDevice::SimulatedDevice(std::unique_ptr<QSettings> store, SimulatedTiming timing,
                                 RandomSource random)
    : store_(std::move(store))
    , indicator_(requireStore(store_), timing, std::move(random)) {
    indicator_.onOutput([this](const QString& text) { data_.emit(text); });
    indicator_.onDropped([this](const QString& reason) { closed_.emit(reason); });
}

QCoro::Task<QList<PortInfo>> SimulatedDevice::listPorts() {
    co_return QList<PortInfo>{PortInfo{QStringLiteral("MOCK0"), QStringLiteral("MOCK0 — simulated Quorvane"),
                                       true, std::nullopt, std::nullopt, std::nullopt},
                              PortInfo{QStringLiteral("MOCK1"),
                                       QStringLiteral("MOCK1 — some other USB serial"), false, std::nullopt,
                                       std::nullopt, std::nullopt}};
}

QCoro::Task<PortInfo> SimulatedDevice::open(std::optional<QString> path) {
    co_return indicator_.open(std::move(path));
}

QCoro::Task<> SimulatedDevice::close() {
    indicator_.close();
    co_return;
}

QCoro::Task<> SimulatedDevice::write(QString text) {
    indicator_.write(std::move(text));
    co_return;
}

} // namespace quorvane
