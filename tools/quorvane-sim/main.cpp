#include "Error.h"
#include "PtyServer.h"
#include "SimulatedIndicator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include <sys/signalfd.h>
#include <unistd.h>

using namespace quorvane;

namespace {

void printError(const QString& text) {
    std::fprintf(stderr, "quorvane-sim: %s\n", qPrintable(text));
    std::fflush(stderr);
}

} // namespace

int main(int argc, char* argv[]) {
    // Stop signals arrive as readable data on a descriptor the event loop watches, so shutting down
    // runs as ordinary code; blocked before any thread exists so that every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signals = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signals < 0) {
        std::perror("quorvane-sim: signalfd");
        return 1;
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves a simulated Quorvane indicator on a pseudo-terminal reachable at PATH."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("Symbolic link to create for the terminal."),
                                        QStringLiteral("PATH"));
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QStringLiteral(
            "INI file for the indicator's settings and firmware (default: the configurator's store)."),
        QStringLiteral("FILE"));
    const QCommandLineOption unplugOption(
        QStringLiteral("unplug"),
        QStringLiteral("Pull the cable once: \"on:COMMAND[:N]\" as the N-th command line starting with "
                       "COMMAND arrives, unanswered, or \"after:COMMAND[:N]\" once its reply went out. The "
                       "indicator is plugged in again after the reboot pause."),
        QStringLiteral("WHEN:COMMAND[:N]"));
    parser.addOption(linkOption);
    parser.addOption(settingsOption);
    parser.addOption(unplugOption);
    parser.process(app);
    if (!parser.isSet(linkOption) || parser.value(linkOption).isEmpty()) {
        printError(QStringLiteral("--link PATH is required"));
        return 2;
    }
    const QString linkPath = parser.value(linkOption);
    std::optional<UnplugRule> unplugRule;
    if (parser.isSet(unplugOption)) {
        unplugRule = UnplugRule::parse(parser.value(unplugOption));
        if (!unplugRule) {
            printError(QStringLiteral("--unplug takes on:COMMAND[:N] or after:COMMAND[:N]"));
            return 2;
        }
    }

    const auto store = parser.isSet(settingsOption)
                           ? std::make_unique<QSettings>(parser.value(settingsOption), QSettings::IniFormat)
                           : std::make_unique<QSettings>(QStringLiteral("Brindlex"),
                                                         QStringLiteral("Quorvane Configurator"));
    SimulatedIndicator indicator(*store);
    PtyServer server(linkPath, indicator, PtyServer::Timing{});
    if (unplugRule) {
        server.unplugAt(*unplugRule);
    }

    bool announced = false;
    QObject::connect(&server, &PtyServer::serving, &app, [&] {
        if (!announced) {
            announced = true;
            std::printf("ready %s\n", qPrintable(linkPath));
            std::fflush(stdout);
        }
    });
    QObject::connect(&server, &PtyServer::note, &app, [](const QString& text) { printError(text); });
    QObject::connect(&server, &PtyServer::failed, &app, [](const QString& message) {
        printError(message);
        QCoreApplication::exit(1);
    });

    QSocketNotifier stopNotifier(signals, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [signals] {
        signalfd_siginfo info{};
        while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        QCoreApplication::quit();
    });

    try {
        server.start();
    } catch (const Error& error) {
        printError(error.message());
        return 1;
    }
    return app.exec();
}
