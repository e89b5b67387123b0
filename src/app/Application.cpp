#include "Application.h"

#include "CommandLine.h"
#include "DesktopIdentity.h"
#include "DesktopWindow.h"
#include "FirstFrameReport.h"
#include "FreedMemory.h"
#include "QtCatalogue.h"
#include "WindowSession.h"
#include "appupdate/AppUpdateSources.h"
#include "device/Error.h"
#include "program/ProgramIdentity.h"
#include "serial/PortListJson.h"
#include "serial/PortListing.h"
#include "views/style/Style.h"
#include "views/window/AfterFirstFrame.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>
#include <exception>
#include <optional>

namespace quorvane::app {
namespace {

void describeApplication() {
    QCoreApplication::setOrganizationName(QString(ProgramIdentity::organisation));
    QCoreApplication::setApplicationName(QString(ProgramIdentity::productName));
    QCoreApplication::setApplicationVersion(QString(ProgramIdentity::version));
}

void printDiagnostic(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
}

int runWindow(int argc, char** argv, const CommandLine& options) {
    QApplication application(argc, argv);
    reportFirstFrame(application);
    describeApplication();
    applyDesktopEntry();

    QSettings settings;
    // An installed update restarts through the window's close path; the window exists before any
    // installation can start.
    std::optional<WindowSession> session;
    auto updates = applicationUpdates([&session](const QString& program, const QStringList& arguments) {
        if (!session) {
            throw Error(QStringLiteral("cannot restart ") + program);
        }
        session->restartInto(program, arguments);
    });
    // The window applies the stored theme and language before its interior is first drawn; the system's
    // colour scheme is read before that, while the platform's palette is still in place.
    auto parts = desktopWindowParts(options, std::move(updates));
    parts.interiorAfterFirstFrame = true;
    session.emplace(settings, std::move(parts));
    if (const auto& failure = session->restoreFailure()) {
        printDiagnostic(QStringLiteral("window-state: restore failed: ") + *failure);
    }
    // Qt's own texts follow the window's language, from the first frame on.
    QtCatalogue qtTexts;
    qtTexts.follow(session->window().preferences());
    // The splash has no text and the first frame no icon: the fonts (before anything that needs
    // them) and the icon are loaded once it is painted.
    afterFirstFrame(session->window(), [] {
        applyApplicationIcon();
        if (!registerFonts()) {
            printDiagnostic(
                QStringLiteral("Roboto could not be loaded; the system's interface font stands in"));
        }
    });
    showWithCards(session->window());
    returnFreedMemoryWhenSettled(session->window());
    return QApplication::exec();
}

// The listing as one JSON array on standard output; no window.
int printPortList(const CommandLine& options) {
    try {
        const auto json = portListJson(listSerialPorts(options.extraPorts));
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("cannot list ports: ") + QString::fromUtf8(error.what()));
        return 1;
    }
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
            if (options.listPortsAndExit) {
                return printPortList(options);
            }
        }
        return runWindow(argc, argv, options);
    } catch (const std::exception& error) {
        printDiagnostic(QStringLiteral("error while running the Quorvane Configurator: ") +
                        QString::fromUtf8(error.what()));
        return 1;
    }
}

} // namespace quorvane::app
