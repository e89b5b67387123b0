#pragma once

#include <QString>

#include <optional>

namespace quorvane {

// The `occurrence`-th command line that starts with `command`, counted over the tool's whole run.
struct CommandMatch {
    QString command;
    int occurrence = 1;

    // "COMMAND[:N]" with N at least 1; none for anything else.
    static std::optional<CommandMatch> parse(const QString& text);
    // `line` is that command: the same words, or more after them.
    bool names(const QString& line) const;
};

// Counts the lines a match names, so that it fires once, on its occurrence.
class CommandCounter {
public:
    explicit CommandCounter(CommandMatch match)
        : match_(std::move(match)) {}

    // True exactly when `line` is the match's occurrence.
    bool fires(const QString& line) { return match_.names(line) && ++seen_ == match_.occurrence; }

private:
    CommandMatch match_;
    int seen_ = 0;
};

} // namespace quorvane
