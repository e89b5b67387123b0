#pragma once

#include "CommandMatch.h"

#include <QString>

#include <optional>

namespace quorvane {

// Where the simulated cable is pulled: at the command line `target` names, either before the
// indicator sees it or once its reply, prompt included, went out.
struct UnplugRule {
    enum class When { On, After };

    When when = When::On;
    CommandMatch target;

    // "on:COMMAND[:N]" or "after:COMMAND[:N]"; none for anything else.
    static std::optional<UnplugRule> parse(const QString& text);
};

} // namespace quorvane
