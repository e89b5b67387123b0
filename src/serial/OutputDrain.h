#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace quorvane {

// Waits until the terminal `descriptor` has sent everything written to it, or until `limit` has
// passed: a wait cut short counts as done. Gives the system's description of a failure, or none.
std::optional<QString> drainOutput(int descriptor, std::chrono::milliseconds limit);

} // namespace quorvane
