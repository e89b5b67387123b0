/*
 * Parses a command with an optional occurrence number and tells whether a typed line is that
 * command, with runs of whitespace collapsed on both sides.
 */
#include "CommandMatch.h"

#include <QStringList>

namespace quorvane {

std::optional<CommandMatch> CommandMatch::parse(const QString& text) {
    const auto parts = text.split(u':');
    if (parts.size() > 2) {
        return std::nullopt;
    }
    CommandMatch match;
    match.command = parts[0].simplified();
    if (match.command.isEmpty()) {
        return std::nullopt;
    }
    if (parts.size() == 2) {
        bool ok = false;
        match.occurrence = parts[1].toInt(&ok);
        if (!ok || match.occurrence < 1) {
            return std::nullopt;
        }
    }
    return match;
}

bool CommandMatch::names(const QString& line) const {
    const auto words = line.simplified();
    // The added space demands a whole word: "id 5" matches "id", "idle" does not.
    return words == command || words.startsWith(command + u' ');
}

} // namespace quorvane
