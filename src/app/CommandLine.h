#pragma once

#include <QStringList>

#include <variant>

class QCoreApplication;

namespace quorvane::app {

// What the user asked for on the command line.
struct CommandLine {
    bool simulated = false;        // the simulated indicator instead of the serial ports
    QStringList extraPorts;        // also offered as indicator ports (virtual terminals, odd adapters)
    bool listPortsAndExit = false; // print the port listing as JSON, open no window
};

// Parses the application's arguments; `--help` and `--version` print and exit inside.
CommandLine parseCommandLine(const QCoreApplication& application);

} // namespace quorvane::app
