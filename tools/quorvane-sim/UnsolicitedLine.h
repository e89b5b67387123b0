#pragma once

#include "CommandMatch.h"

#include <QString>

#include <chrono>
#include <optional>

namespace quorvane {

// A line the indicator sends unasked: `at` after every start-up (as a boot message), or once
// right after the reply, prompt included, to the command `after` names.
struct UnsolicitedLine {
    std::optional<std::chrono::milliseconds> at;
    std::optional<CommandMatch> after;
    QString text;

    // "at:MS=TEXT" or "after:COMMAND[:N]=TEXT"; TEXT may hold anything but a line end.
    static std::optional<UnsolicitedLine> parse(const QString& text);
};

} // namespace quorvane
