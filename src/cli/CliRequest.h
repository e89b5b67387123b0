#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <variant>

namespace quorvane::cli {

enum class CliCommand {
    List,
    Info,
    Get,
    Set,
    Save,
    Backup,
    Restore,
    FirmwareStatus,
    FirmwareUpdate,
    Monitor
};

// What one run of quorvanectl was asked to do.
struct CliRequest {
    CliCommand command = CliCommand::Info;
    QStringList arguments; // the words after the command
    QStringList ports;     // --port, in the order given
    bool all = false;
    bool simulated = false;
    bool json = false;
    bool quiet = false;
    bool yes = false;
    bool save = false;
    bool csv = false;
    bool probe = false;
    std::chrono::milliseconds interval{1000};
    std::optional<std::chrono::milliseconds> duration;
};

// Bad usage: the one line to print, exit status 2.
struct CliUsageError {
    QString message;
};

// --help or --version: the text to print, exit status 0.
struct CliText {
    QString text;
};

using CliParse = std::variant<CliRequest, CliUsageError, CliText>;

} // namespace quorvane::cli
