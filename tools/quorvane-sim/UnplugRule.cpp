#include "UnplugRule.h"

#include <QStringList>

namespace quorvane {

std::optional<UnplugRule> UnplugRule::parse(const QString& text) {
    const auto parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3) {
        return std::nullopt;
    }
    UnplugRule rule;
    if (parts[0] == QStringLiteral("on")) {
        rule.when = When::On;
    } else if (parts[0] == QStringLiteral("after")) {
        rule.when = When::After;
    } else {
        return std::nullopt;
    }
    rule.command = parts[1].simplified();
    if (rule.command.isEmpty()) {
        return std::nullopt;
    }
    if (parts.size() == 3) {
        bool ok = false;
        rule.occurrence = parts[2].toInt(&ok);
        if (!ok || rule.occurrence < 1) {
            return std::nullopt;
        }
    }
    return rule;
}

bool UnplugRule::names(const QString& line) const {
    const auto words = line.simplified();
    return words == command || words.startsWith(command + u' ');
}

} // namespace quorvane
