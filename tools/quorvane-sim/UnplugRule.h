#pragma once

#include <QString>

#include <optional>

namespace quorvane {

// Where the simulated cable is pulled: at the `occurrence`-th command line that starts with
// `command`, either before the indicator sees it or once its reply, prompt included, went out.
struct UnplugRule {
    enum class When { On, After };

    When when = When::On;
    QString command;
    int occurrence = 1;

    // "on:COMMAND[:N]" or "after:COMMAND[:N]"; none for anything else.
    static std::optional<UnplugRule> parse(const QString& text);
    // `line` is that command: the same words, or more after them.
    bool names(const QString& line) const;
};

} // namespace quorvane
