/*
 * Turns the process arguments into a CommandLine in a single parser pass, with the options
 * declared before the arguments are read.
 */
#include "CommandLine.h"

#include "program/ProgramIdentity.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace quorvane::app {

CommandLine parseCommandLine(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString(ProgramIdentity::description));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption mock(QStringLiteral("mock"),
                                  QStringLiteral("Use the simulated indicator instead of the serial ports."));
    // The value name makes this option take an argument: `--port a --port b` gives extraPorts {a,
    // b}, and no --port gives an empty list.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Also offer PATH as an indicator port (repeatable)."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption listPorts(QStringLiteral("list-ports"),
                                       QStringLiteral("Print the serial ports as JSON and exit."));
    parser.addOptions({mock, port, listPorts});
    // Also ends the process on a parse error, such as an unknown option, so the code below sees
    // only accepted arguments.
    parser.process(application);
    return CommandLine{
        .simulated = parser.isSet(mock),
        .extraPorts = parser.values(port),
        .listPortsAndExit = parser.isSet(listPorts),
    };
}

} // namespace quorvane::app
