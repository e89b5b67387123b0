#pragma once

namespace quorvane::cli {

// What quorvanectl's exit status says; with several indicators the worst of their statuses.
enum class ExitStatus {
    Success = 0,
    Failed = 1,      // an indicator refused or failed
    BadInput = 2,    // bad usage or bad input; nothing was sent
    NoIndicator = 3, // no indicator found, or a port that cannot be opened
    Interrupted = 130,
};

// The status of a fleet: interrupted above all, then the highest.
inline ExitStatus worse(ExitStatus a, ExitStatus b) {
    if (a == ExitStatus::Interrupted || b == ExitStatus::Interrupted) {
        return ExitStatus::Interrupted;
    }
    return static_cast<int>(a) >= static_cast<int>(b) ? a : b;
}

} // namespace quorvane::cli
