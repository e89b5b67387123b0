#pragma once

#include <chrono>

namespace quorvane {

// The live level card's animations. Production uses the defaults; tests may shorten them.
struct LiveLevelTiming {
    std::chrono::milliseconds colourChange{400}; // the dome's colour and glow
    std::chrono::milliseconds flashPhase{350};   // each half of a flash: full, then a quarter opacity
    std::chrono::milliseconds needleGlide{400};
};

} // namespace quorvane
