#pragma once

#include "device/DeviceModel.h"

#include <QList>
#include <QString>

#include <functional>

namespace quorvane {

// The live meter's scale: where a level sits on the track and which ticks fit under it.

inline constexpr double scaleBottomDba = 30;
// Ticks closer than this, in per cent of the track, would print over each other.
inline constexpr double minimumTickGap = 7;

struct LevelTick {
    double value = 0; // dBA
    QString label;
    bool end = false; // the bottom or the top of the scale, always drawn

    friend bool operator==(const LevelTick&, const LevelTick&) = default;
};

// The larger of the flash threshold plus 15 and 90 dBA.
double scaleTopDba(const DeviceConfig& draft);

// Per cent of the track's width, bounded to 0..100.
double meterPosition(double levelDba, double topDba);

// The ticks to draw, in the given order (bottom to top): an inner tick that crowds the one before
// it is dropped, and an end tick removes the inner ticks that crowd it.
QList<LevelTick> layoutTicks(const QList<LevelTick>& ticks, const std::function<double(double)>& position);

} // namespace quorvane
