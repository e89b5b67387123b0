/*
 * Maps levels to per cent of a track and thins the ticks that would stand too close on it.
 */
#include "LevelTicks.h"

#include <algorithm>

namespace quorvane {

double scaleTopDba(const DeviceConfig& draft) {
    // A threshold of 80 gives 95; one of 70 would give 85 and is raised to 90.
    return std::max(draft.threshMax + 15, 90.0);
}

double meterPosition(double levelDba, double topDba) {
    const double span = topDba - scaleBottomDba;
    if (!(span > 0)) {
        return 0;
    }
    return std::clamp((levelDba - scaleBottomDba) / span * 100, 0.0, 100.0);
}

QList<LevelTick> layoutTicks(const QList<LevelTick>& ticks, const std::function<double(double)>& position) {
    QList<LevelTick> drawn;
    const auto crowdsLast = [&](const LevelTick& tick) {
        return !drawn.isEmpty() && position(tick.value) - position(drawn.last().value) < minimumTickGap;
    };
    for (const auto& tick : ticks) {
        if (tick.end) {
            // With an end at 100, an inner tick at 94 goes and one at 87 stays.
            while (crowdsLast(tick)) {
                drawn.removeLast();
            }
            drawn.append(tick);
        } else if (!crowdsLast(tick)) {
            drawn.append(tick);
        }
    }
    return drawn;
}

} // namespace quorvane
