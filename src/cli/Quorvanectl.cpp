/*
 * Carries one command line from parsing to exit status. `runQuorvanectl` sets up signals and the
 * application, parses, and runs `runRequest` on the event loop until it finishes. That coroutine
 * picks the ports, has `prepare` check the user's input while no session exists yet, and starts
 * one `IndicatorSession` per port, all sharing the request, the input and the progress report. The
 * results are folded into one status, and the sessions are destroyed before it waits for
 * transports still in use.
 */
#include "Quorvanectl.h"

#include "CliParser.h"
#include "FieldAssignments.h"
#include "FieldText.h"
#include "IndicatorSession.h"
#include "InterruptWatch.h"
#include "firmware/BundledFirmware.h"
#include "firmware/FirmwareFile.h"
#include "history/LevelCsv.h"
#include "program/ProgramIdentity.h"
#include "serial/DesktopTransport.h"
#include "serial/PortListJson.h"
#include "serial/PortListing.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace quorvane::cli {
namespace {

// Prints and returns the status, so that a caller can end with `co_return usage(...)`. `prepare`
// ignores the value: its empty result makes `runRequest` return the same BadInput.
ExitStatus usage(const QString& message) {
    printError(QStringLiteral("quorvanectl: ") + message);
    return ExitStatus::BadInput;
}

// Reads and checks everything the command takes from the user; a line naming the problem otherwise.
QCoro::Task<std::optional<PreparedInput>> prepare(const CliRequest& request, bool fleet) {
    PreparedInput input;
    const auto& words = request.arguments;
    switch (request.command) {
    case CliCommand::Get:
        if (!words.isEmpty()) {
            // With no word given `field` stays empty, which is not an error.
            input.field = fieldNamed(words.first());
            if (!input.field) {
                usage(QStringLiteral("%1 is not a field of settings; fields: %2")
                          .arg(words.first(), fieldNames()));
                co_return std::nullopt;
            }
        }
        break;
    case CliCommand::Set: {
        auto parsed = parseFieldAssignments(words);
        if (const auto* problem = std::get_if<QString>(&parsed)) {
            usage(*problem + QStringLiteral("; nothing was sent"));
            co_return std::nullopt;
        }
        input.patch = std::get<DeviceConfigPatch>(parsed);
        break;
    }
    case CliCommand::Restore:
        try {
            input.restore = readSettingsFile(words.first());
        } catch (const Error& problem) {
            usage(QStringLiteral("%1: %2; nothing was sent").arg(words.first(), problem.message()));
            co_return std::nullopt;
        }
        break;
    case CliCommand::Backup:
        input.backupPath = words.first();
        // False also for a path that does not exist. A single indicator can therefore be backed up
        // to a new file, while a fleet needs a folder that is already there.
        input.backupIntoFolder = QFileInfo(input.backupPath).isDir();
        if (fleet && !input.backupIntoFolder) {
            usage(QStringLiteral("%1 is not a folder; backing up several indicators needs one")
                      .arg(words.first()));
            co_return std::nullopt;
        }
        break;
    case CliCommand::FirmwareUpdate:
        if (!words.isEmpty()) {
            QByteArray bytes;
            try {
                // Reading and parsing are caught apart, so that an unreadable file and a file that
                // is no image get different messages.
                bytes = readFirmwareFileBytes(words.first());
            } catch (const Error& problem) {
                usage(QStringLiteral("%1: %2").arg(words.first(), problem.message()));
                co_return std::nullopt;
            }
            try {
                input.image = parseFirmwareImage(std::move(bytes));
            } catch (const Error& problem) {
                usage(QStringLiteral("%1 is not a firmware image: %2").arg(words.first(), problem.message()));
                co_return std::nullopt;
            }
        }
        break;
    default:
        break;
    }
    BundledFirmware builtIn;
    // Loaded for each command whose input passed the checks above, not for `firmware update`
    // alone.
    input.builtIn = co_await builtIn.load();
    // An image read from the user's file wins. Otherwise the update takes a copy of the built-in
    // one, and has none if that is empty.
    if (request.command == CliCommand::FirmwareUpdate && !input.image) {
        input.image = input.builtIn;
    }
    co_return input;
}

// The likely indicators: the simulated one with --mock, otherwise the system's serial ports.
QCoro::Task<QList<SerialPortRecord>> portRecords(const CliRequest& request) {
    if (!request.simulated) {
        co_return listSerialPorts(request.ports);
    }
    // Serves this listing only; each session gets a transport of its own later.
    const auto transport = createDesktopTransport({.simulated = true});
    QList<SerialPortRecord> records;
    const auto ports = co_await transport->listPorts();
    for (const auto& port : ports) {
        records.append(SerialPortRecord{.path = port.path,
                                        .label = port.label,
                                        .serialNumber = port.serialNumber,
                                        .vid = port.vid,
                                        .pid = port.pid,
                                        .likelyQuorvane = port.likelyQuorvane});
    }
    co_return records;
}

void printListing(const CliRequest& request, const QList<SerialPortRecord>& records) {
    if (request.json) {
        Printer({}, false).raw(portListJson(records) + '\n');
        return;
    }
    for (const auto& record : records) {
        // The two blanks are as wide as the mark, so the labels line up.
        Printer({}, false).line((record.likelyQuorvane ? QStringLiteral("* ") : QStringLiteral("  ")) +
                                record.label);
    }
}

// Works through references, so the request and the watch must live until the task is done. The
// order matters: the ports decide whether this is a fleet, and that decides what input is
// acceptable and how results are printed.
QCoro::Task<ExitStatus> runRequest(const CliRequest& request, InterruptWatch& interrupts) {
    QList<SerialPortRecord> records;
    // When the user names ports, no listing is needed and `records` and `likely` stay empty,
    // except for `list`, which prints the records in any case.
    if (request.ports.isEmpty() || request.command == CliCommand::List) {
        try {
            records = co_await portRecords(request);
        } catch (const std::exception& failure) {
            co_return usage(QStringLiteral("cannot list ports: ") + QString::fromUtf8(failure.what()));
        }
    }
    QStringList likely;
    for (const auto& record : std::as_const(records)) {
        if (record.likelyQuorvane) {
            likely.append(record.path);
        }
    }
    // With --json the probes' results go inside the listing, printed once they are in.
    const bool probesInListing = request.command == CliCommand::List && request.probe && request.json;
    // A plain `list` ends here. With `--probe` but no JSON the listing comes first and the probes'
    // own lines follow it.
    if (request.command == CliCommand::List && !probesInListing) {
        printListing(request, records);
        if (!request.probe) {
            co_return ExitStatus::Success;
        }
    }

    QStringList ports = request.ports;
    if (ports.isEmpty()) {
        // Finding no indicator is a failure for other commands but a valid answer for `list`. Its
        // JSON listing was held back for the probes, so it still has to be printed here.
        if (likely.isEmpty() && request.command == CliCommand::List) {
            if (probesInListing) {
                printListing(request, records);
            }
            co_return ExitStatus::Success; // nothing to probe
        }
        if (likely.isEmpty()) {
            printError(
                QStringLiteral("quorvanectl: no indicator found; plug one in, or name its port with --port"));
            co_return ExitStatus::NoIndicator;
        }
        // `list` may probe several indicators without `--all`; another command must not pick one
        // of them, or act on all, unasked.
        if (likely.size() > 1 && !request.all && request.command != CliCommand::List) {
            co_return usage(
                QStringLiteral("several indicators found (%1); name one with --port, or use --all")
                    .arg(likely.join(QStringLiteral(", "))));
        }
        ports = likely;
    }
    // Comes before the count: the same port named twice would otherwise get two sessions competing
    // for it, and the run would be treated as a fleet of two.
    ports.removeDuplicates();
    // `list` counts as a fleet even with one port, so each probe result names the port it belongs
    // to.
    const bool fleet = ports.size() > 1 || request.command == CliCommand::List;

    const auto input = co_await prepare(request, fleet);
    if (!input) {
        co_return ExitStatus::BadInput;
    }
    if (request.command == CliCommand::Monitor && request.csv) {
        // Printed once, before a session starts, so it precedes the rows of all indicators.
        Printer({}, false).raw(fleet ? QByteArrayLiteral("port,") + levelCsvHeader() : levelCsvHeader());
    }

    // One report serves all sessions and is declared before them, so it outlives them. The bar is
    // for a single indicator: several would redraw over the same line.
    ProgressReport progress(stderr, !fleet && isTerminal(stderr));
    std::vector<std::unique_ptr<IndicatorSession>> sessions;
    for (const auto& port : std::as_const(ports)) {
        sessions.push_back(std::make_unique<IndicatorSession>(
            port, createDesktopTransport({.simulated = request.simulated, .extraPorts = request.ports}),
            request, *input, Printer(port, fleet), progress));
        // Sessions and watch live on one thread, so both connections are direct calls: a session's
        // refusal reaches `acceptAnother` while `interrupted` is still being delivered. One
        // refusal is enough to keep the next Ctrl-C an event.
        QObject::connect(&interrupts, &InterruptWatch::interrupted, sessions.back().get(),
                         &IndicatorSession::interrupt);
        QObject::connect(sessions.back().get(), &IndicatorSession::interruptDeclined, &interrupts,
                         &InterruptWatch::acceptAnother);
    }
    // Every indicator starts now; their tasks run side by side on this loop.
    std::vector<QCoro::Task<ExitStatus>> running;
    // A QCoro task runs up to its first suspension within the call itself, so no await is needed
    // to start it.
    for (const auto& session : sessions) {
        running.push_back(session->run());
    }
    auto status = ExitStatus::Success;
    // Awaited in port order, whichever finishes first; a task that is already done yields its
    // result at once.
    for (auto& task : running) {
        const auto one = co_await std::move(task);
        status = worse(status, one);
    }
    // A store may leave work in flight that holds its transport (a port listing after a failed
    // connection); it ends with an answer from the transport's thread. Wait for that, within
    // bounds, so no coroutine is left suspended at exit.
    std::vector<std::weak_ptr<const Transport>> inUse;
    bool interruptTaken = false;
    bool interruptSeen = false;
    if (probesInListing) {
        QMap<QString, QJsonObject> probes;
        // Sessions were created in the order of `ports`, so equal positions belong together. This
        // has to happen after the tasks have finished and before the sessions are cleared.
        for (qsizetype at = 0; at < qsizetype(sessions.size()); ++at) {
            probes.insert(ports[at], sessions[at]->probe());
        }
        Printer({}, false).raw(portListJson(records, probes) + '\n');
    }
    for (const auto& session : sessions) {
        // Weak pointers, taken while the sessions still exist: they show later whether a transport
        // is gone without keeping it alive.
        inUse.push_back(session->transportInUse());
        interruptTaken = interruptTaken || session->tookInterrupt();
        interruptSeen = interruptSeen || session->sawInterrupt();
    }
    sessions.clear();
    const QDeadlineTimer settled(std::chrono::seconds(10));
    // Ends as soon as the last transport is released, and after ten seconds at the latest, so a
    // transport that never answers cannot hang the exit.
    while (!settled.hasExpired() && std::any_of(inUse.begin(), inUse.end(),
                                                [](const auto& transport) { return !transport.expired(); })) {
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(std::chrono::milliseconds(10));
        // Suspending hands control back to the event loop, which has to run for the awaited
        // answers to arrive; a blocking sleep would hold them up.
        co_await qCoro(pause).waitForTimeout();
    }
    // A Ctrl-C that every session declined (an install that went on to its confirmation) ends
    // nothing: the outcome is the sessions' own.
    const bool interrupted = interrupts.happened() && (interruptTaken || !interruptSeen);
    co_return interrupted ? ExitStatus::Interrupted : status;
}

} // namespace

int runQuorvanectl(int argc, char** argv) {
    // Before any thread starts, so that every thread leaves Ctrl-C to the watch below.
    blockInterrupts();
    QCoreApplication application(argc, argv);
    // The window's names, so that backups and the simulated indicator's state are the window's.
    QCoreApplication::setOrganizationName(QString(ProgramIdentity::organisation));
    QCoreApplication::setApplicationName(QString(ProgramIdentity::productName));
    QCoreApplication::setApplicationVersion(QString(ProgramIdentity::version));
    // Needs the application object, whose event dispatcher drives the socket notifier.
    InterruptWatch interrupts;

    const auto parsed = parseCliArguments(QCoreApplication::arguments());
    if (const auto* text = std::get_if<CliText>(&parsed)) {
        Printer({}, false).raw(text->text.toUtf8());
        return 0;
    }
    if (const auto* problem = std::get_if<CliUsageError>(&parsed)) {
        return static_cast<int>(usage(problem->message));
    }
    int status = 0;
    try {
        // Runs the event loop until the task ends and rethrows what it threw. `parsed` and
        // `interrupts` are locals of this function, so they outlast the coroutine that refers to
        // them.
        status = static_cast<int>(QCoro::waitFor(runRequest(std::get<CliRequest>(parsed), interrupts)));
    } catch (const std::exception& failure) {
        printError(QStringLiteral("quorvanectl: ") + QString::fromUtf8(failure.what()));
        status = static_cast<int>(ExitStatus::Failed);
    }
    // The stores went with their sessions; work they left in flight (a port listing after a failed
    // connection) ends with a failure posted to this loop. Give it that turn, so no coroutine is
    // left suspended at exit.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return status;
}

} // namespace quorvane::cli
