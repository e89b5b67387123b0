#pragma once

#include <chrono>

namespace quorvane {

// The configuration card's intervals. Production uses the defaults; tests may shorten them.
struct ConfigurationTiming {
    std::chrono::milliseconds savedNote{4000};
    std::chrono::milliseconds flashPhase{350}; // the flash colour's well blinks like the dome
};

} // namespace quorvane
