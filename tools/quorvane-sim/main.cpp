/*
 * Serves a simulated indicator on a pseudo-terminal until a stop signal arrives or the server
 * reports failure. Control runs straight through main: the stop signals are blocked, the options
 * are parsed and checked, and then the settings store, the indicator and the server are built, in
 * that order. The faults asked for on the command line are handed to the server and its signals
 * are connected before it is started and the event loop runs. The exit status is 2 for bad option
 * values, 1 when setting up or serving fails, and 0 after a stop signal.
 */
#include "PtyServer.h"
#include "device/Error.h"
#include "simulator/SimulatedIndicator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QSocketNotifier>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/signalfd.h>
#include <unistd.h>

using namespace quorvane;

namespace {

// Diagnostics go to stderr, which keeps them apart from the "ready" line on stdout.
void printError(const QString& text) {
    std::fprintf(stderr, "quorvane-sim: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// A whole number of milliseconds, zero or more.
std::optional<std::chrono::milliseconds> milliseconds(const QString& text) {
    bool ok = false;
    // toInt() clears `ok` for text that is not a whole number or does not fit an int, so "300"
    // gives 300 ms and "3s" or an empty text gives nothing; "-1" parses but fails the sign check.
    const auto value = text.toInt(&ok);
    return ok && value >= 0 ? std::optional(std::chrono::milliseconds(value)) : std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    // Stop signals arrive as readable data on a descriptor the event loop watches, so shutting down
    // runs as ordinary code; blocked before any thread exists so that every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Without this block the default action of either signal would end the process before the
    // descriptor could report it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // SFD_NONBLOCK is what lets the draining loop in the stop handler end: once no signal is
    // pending, read() fails instead of waiting.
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
    const QCommandLineOption stayAwayOption(
        QStringLiteral("stay-away"),
        QStringLiteral("After a restart or an unplug, serve the terminal again only after MS "
                       "milliseconds (default 300), or never with \"forever\"."),
        QStringLiteral("MS|forever"));
    // Without a value name the option is a plain switch, so isSet() is enough to read it.
    const QCommandLineOption revertOption(
        QStringLiteral("revert"),
        QStringLiteral("A newly installed image does not start: the indicator comes back from the "
                       "restart running its previous image, the new one dropped."));
    const QCommandLineOption garbleOption(
        QStringLiteral("garble"),
        QStringLiteral("Answer the N-th command line starting with COMMAND with garbage bytes, then "
                       "the prompt; the indicator still carries it out. Repeatable."),
        QStringLiteral("COMMAND[:N]"));
    const QCommandLineOption muteOption(
        QStringLiteral("mute"),
        QStringLiteral("Never answer the N-th command line starting with COMMAND: no echo, no reply, "
                       "no prompt; the indicator still carries it out. Repeatable."),
        QStringLiteral("COMMAND[:N]"));
    const QCommandLineOption sayOption(
        QStringLiteral("say"),
        QStringLiteral("Send the line TEXT unasked: \"at:MS=TEXT\" MS milliseconds after every "
                       "start-up, or \"after:COMMAND[:N]=TEXT\" once, right after the reply to the N-th "
                       "command line starting with COMMAND. Repeatable."),
        QStringLiteral("WHEN=TEXT"));
    const QCommandLineOption splitPromptOption(
        QStringLiteral("split-prompt"),
        QStringLiteral("Send every prompt in two writes, \">\" and then \" \" MS milliseconds later."),
        QStringLiteral("MS"));
    const QCommandLineOption ignoreIdsOption(
        QStringLiteral("ignore-ids"),
        QStringLiteral("After every start-up, give nothing at all back to the first N \"id\" lines."),
        QStringLiteral("N"));
    parser.addOption(linkOption);
    parser.addOption(settingsOption);
    parser.addOption(unplugOption);
    parser.addOption(stayAwayOption);
    parser.addOption(revertOption);
    parser.addOption(garbleOption);
    parser.addOption(muteOption);
    parser.addOption(sayOption);
    parser.addOption(splitPromptOption);
    parser.addOption(ignoreIdsOption);
    // Handles --help, --version and parse errors itself by ending the process, so the code below
    // runs just for a command line that parsed.
    parser.process(app);
    if (!parser.isSet(linkOption) || parser.value(linkOption).isEmpty()) {
        printError(QStringLiteral("--link PATH is required"));
        return 2;
    }
    const QString linkPath = parser.value(linkOption);
    std::optional<UnplugRule> unplugRule;
    if (parser.isSet(unplugOption)) {
        // value() yields the last occurrence, so of several --unplug options the final one counts.
        unplugRule = UnplugRule::parse(parser.value(unplugOption));
        if (!unplugRule) {
            printError(QStringLiteral("--unplug takes on:COMMAND[:N] or after:COMMAND[:N]"));
            return 2;
        }
    }
    PtyServer::Timing timing;
    if (parser.isSet(stayAwayOption)) {
        const auto value = parser.value(stayAwayOption);
        if (value == QStringLiteral("forever")) {
            // An empty pause stands for "forever", which is different from a pause of zero
            // milliseconds.
            timing.rebootPause.reset();
        } else if (const auto pause = milliseconds(value)) {
            timing.rebootPause = *pause;
        } else {
            printError(QStringLiteral("--stay-away takes milliseconds or forever"));
            return 2;
        }
    }
    std::vector<CommandMatch> garbled;
    std::vector<CommandMatch> muted;
    // Both options take the same form, so one loop fills both lists; the pairs hold pointers so
    // that the matches land in the vectors above.
    for (const auto& [option, matches] :
         {std::pair{&garbleOption, &garbled}, std::pair{&muteOption, &muted}}) {
        for (const auto& value : parser.values(*option)) {
            const auto match = CommandMatch::parse(value);
            if (!match) {
                // The option's own name goes into the message, giving "--garble takes COMMAND[:N]"
                // or the same for mute.
                printError(QStringLiteral("--%1 takes COMMAND[:N]").arg(option->names().constFirst()));
                return 2;
            }
            matches->push_back(*match);
        }
    }
    std::vector<UnsolicitedLine> lines;
    for (const auto& value : parser.values(sayOption)) {
        // One bad value ends the program here, before a terminal has been served.
        const auto line = UnsolicitedLine::parse(value);
        if (!line) {
            printError(QStringLiteral("--say takes at:MS=TEXT or after:COMMAND[:N]=TEXT"));
            return 2;
        }
        lines.push_back(*line);
    }
    // Stays empty unless the option is given. "--split-prompt 0" still counts as given, because
    // the later test asks whether a value is held and not whether it is zero.
    std::optional<std::chrono::milliseconds> promptPause;
    if (parser.isSet(splitPromptOption)) {
        promptPause = milliseconds(parser.value(splitPromptOption));
        if (!promptPause) {
            printError(QStringLiteral("--split-prompt takes milliseconds"));
            return 2;
        }
    }
    // Zero ignores no "id" line, so the count can be passed on below without asking whether the
    // option was set.
    int ignoredIds = 0;
    if (parser.isSet(ignoreIdsOption)) {
        bool ok = false;
        ignoredIds = parser.value(ignoreIdsOption).toInt(&ok);
        if (!ok || ignoredIds < 0) {
            printError(QStringLiteral("--ignore-ids takes a count"));
            return 2;
        }
    }

    // Declared before the indicator and the server, so it is destroyed after them; the indicator
    // is built on the object it points to.
    const auto store = parser.isSet(settingsOption)
                           ? std::make_unique<QSettings>(parser.value(settingsOption), QSettings::IniFormat)
                           : std::make_unique<QSettings>(QStringLiteral("Brindlex"),
                                                         QStringLiteral("Quorvane Configurator"));
    SimulatedIndicator indicator(*store);
    indicator.revertInstalls(parser.isSet(revertOption));
    PtyServer server(linkPath, indicator, timing);
    if (unplugRule) {
        server.unplugAt(*unplugRule);
    }
    // The vectors are not read again after these loops, so their elements can be moved out.
    for (auto& match : garbled) {
        server.garbleReplyTo(std::move(match));
    }
    for (auto& match : muted) {
        server.muteReplyTo(std::move(match));
    }
    for (auto& line : lines) {
        server.say(std::move(line));
    }
    if (promptPause) {
        server.splitPrompt(*promptPause);
    }
    server.ignoreIds(ignoredIds);

    // The server can report serving again after a restart or an unplug; the flag keeps the "ready"
    // line to one per run. The lambda holds it by reference, which works because this local
    // outlives the event loop.
    bool announced = false;
    // Connected before start(), so that nothing emitted during the start is missed.
    QObject::connect(&server, &PtyServer::serving, &app, [&] {
        if (!announced) {
            announced = true;
            std::printf("ready %s\n", qPrintable(linkPath));
            // Output to a pipe is buffered in blocks; without the flush a process waiting for this
            // line could wait until the program ends.
            std::fflush(stdout);
        }
    });
    QObject::connect(&server, &PtyServer::note, &app, [](const QString& text) { printError(text); });
    QObject::connect(&server, &PtyServer::failed, &app, [](const QString& message) {
        printError(message);
        // Makes exec() return 1, which becomes the exit status.
        QCoreApplication::exit(1);
    });

    QSocketNotifier stopNotifier(signals, QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [signals] {
        signalfd_siginfo info{};
        // Takes whole records until none is left, so SIGINT and SIGTERM pending together lead to
        // one orderly stop. The contents are not looked at, since both signals mean the same here.
        while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        QCoreApplication::quit();
    });

    try {
        // An Error thrown here ends the program with status 1 before the event loop has begun;
        // later trouble comes through the `failed` signal instead.
        server.start();
    } catch (const Error& error) {
        printError(error.message());
        return 1;
    }
    return app.exec();
}
