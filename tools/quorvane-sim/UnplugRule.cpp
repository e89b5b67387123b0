/*
 * Splits an unplug rule at its first colon into a moment and a command, and gives nothing if
 * either part is malformed.
 */
#include "UnplugRule.h"

namespace quorvane {

std::optional<UnplugRule> UnplugRule::parse(const QString& text) {
    const auto colon = text.indexOf(u':');
    if (colon < 0) {
        return std::nullopt;
    }
    const auto when = text.left(colon);
    UnplugRule rule;
    if (when == QStringLiteral("on")) {
        rule.when = When::On;
    } else if (when == QStringLiteral("after")) {
        rule.when = When::After;
    } else {
        return std::nullopt;
    }
    // With "after:id:2" the later colon stays in "id:2", which CommandMatch takes apart.
    const auto target = CommandMatch::parse(text.mid(colon + 1));
    if (!target) {
        return std::nullopt;
    }
    rule.target = *target;
    return rule;
}

} // namespace quorvane
