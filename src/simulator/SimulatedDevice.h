#pragma once

#include "SimulatedIndicator.h"
#include "device/Transport.h"

#include <QSettings>

#include <memory>

namespace quorvane {

// The in-process transport to a simulated indicator: two ports, of which "MOCK0" answers.
// It owns the store the indicator keeps its state in, so the two live and die together.
class SimulatedDevice final : public Transport {
public:
    explicit SimulatedDevice(std::unique_ptr<QSettings> store, SimulatedTiming timing = {},
                             RandomSource random = {});

    TransportKind kind() const override { return TransportKind::Simulated; }
    bool canEnumerate() const override { return true; }

    QCoro::Task<QList<PortInfo>> listPorts() override;
    QCoro::Task<PortInfo> open(std::optional<QString> path) override;
    QCoro::Task<> close() override;
    QCoro::Task<> write(QString text) override;

private:
    std::unique_ptr<QSettings> store_;
    SimulatedIndicator indicator_;
};

} // namespace quorvane
