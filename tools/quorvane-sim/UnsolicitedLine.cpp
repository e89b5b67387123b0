/*
 * Parses an unasked-for line, setting `at` or `after` according to the prefix and rejecting text
 * with a line end.
 */
#include "UnsolicitedLine.h"

namespace quorvane {

std::optional<UnsolicitedLine> UnsolicitedLine::parse(const QString& text) {
    // The first equals sign splits, so "at:5=a=b" sends "a=b", while a command named before it
    // cannot contain one.
    const auto equals = text.indexOf(u'=');
    if (equals < 0) {
        return std::nullopt;
    }
    const auto when = text.left(equals);
    UnsolicitedLine line;
    line.text = text.mid(equals + 1);
    if (line.text.contains(u'\n') || line.text.contains(u'\r')) {
        return std::nullopt;
    }
    if (when.startsWith(QStringLiteral("at:"))) {
        bool ok = false;
        const auto milliseconds = when.mid(3).toInt(&ok);
        // Zero is accepted; a negative or unreadable delay is not.
        if (!ok || milliseconds < 0) {
            return std::nullopt;
        }
        line.at = std::chrono::milliseconds(milliseconds);
        return line;
    }
    if (when.startsWith(QStringLiteral("after:"))) {
        line.after = CommandMatch::parse(when.mid(6));
        return line.after ? std::optional(line) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace quorvane
