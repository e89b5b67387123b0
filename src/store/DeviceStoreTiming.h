#pragma once

#include "device/DeviceChannel.h"

#include <chrono>

namespace quorvane {

// The store's intervals. Production uses the defaults; tests shorten them.
struct DeviceStoreTiming {
    std::chrono::milliseconds levelPoll{700};
    std::chrono::milliseconds batteryPoll{20000};
    std::chrono::milliseconds portListing{15000}; // while not connected
    std::chrono::milliseconds identify{2000};     // each of the two attempts of a connect
    std::chrono::milliseconds reconnectPause{1500};
    std::chrono::milliseconds reconnectDeadline{90000};
    std::chrono::milliseconds closeRelease{600}; // the longest a window close waits for "led auto"
    DeviceChannelTiming channel{};
    // Off: the store reads the level and the battery only when asked (a command-line session).
    bool polls = true;
};

} // namespace quorvane
