/*
 * Starts the program in two stages: a short-lived QCoreApplication reads the command line, then a
 * QApplication shows the window and runs the event loop until it ends. An exception from either
 * stage is printed to stderr and becomes exit code 1.
 */
#include "Application.h"

#include "CommandLine.h"
#include "HostConfig.h"
#include "WindowSession.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>
#include <exception>

namespace quorvane::host {
namespace {

// A QSettings built without arguments finds its store by the organisation and application names,
// so this has to run before one is made.
void describeApplication() {
    QCoreApplication::setOrganizationName(QString(HostConfig::organisation));
    QCoreApplication::setApplicationName(QString(HostConfig::productName));
    QCoreApplication::setApplicationVersion(QString(HostConfig::version));
}

void printDiagnostic(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
}

int runWindow(int argc, char** argv, const CommandLine& /*options*/) {
    QApplication application(argc, argv);
    describeApplication();
    QApplication::setStyle(QStringLiteral("Fusion"));

    QSettings settings;
    WindowSession session(settings);
    // A failed restore is only reported; the window still opens.
    if (const auto& failure = session.restoreFailure()) {
        printDiagnostic(QStringLiteral("window-state: restore failed: ") + *failure);
    }
    session.window().show();
    return QApplication::exec();
}

} // namespace

int runApplication(int argc, char** argv) {
    try {
        CommandLine options;
        {
            // The listing, --help and --version need no display, so decide before making one.
            QCoreApplication probe(argc, argv);
            describeApplication();
            options = parseCommandLine(probe);
        }
        // The probe is gone by now, as Qt allows one application object at a time.
        return runWindow(argc, argv, options);
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("error while running the Quorvane Configurator: ") +
                        QString::fromUtf8(error.what()));
        return 1;
    }
}

} // namespace quorvane::host
