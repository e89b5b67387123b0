/*
 * Turns the argument list into one of three results: a request to run, a usage error to print, or
 * the finished text for help or version. Arguments that look like negative numbers are marked
 * before QCommandLineParser sees them and unmarked where values are read back. The checks then run
 * from the outside in: options, command word, number of arguments, options that exclude each
 * other, numeric ranges; the first failure ends the parse. Field names and values of the set
 * command pass through unchecked, as plain words.
 */
#include "CliParser.h"

#include "FieldText.h"
#include "program/ProgramIdentity.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <cmath>

namespace quorvane::cli {
namespace {

using namespace std::chrono_literals;

// The one placeholder takes the table from fieldsText(). A further percent sign followed by a
// digit in this text would be read as a placeholder too.
const auto commandsText = QStringLiteral(R"(
Commands:
  list [--json] [--probe]      The serial ports, likely indicators marked; --probe
                               asks each likely indicator who it is.
  info [--json]                Identity, firmware, battery, level, settings and limits.
  get [FIELD]                  The settings, or one of them.
  set FIELD VALUE... [--save]  Changes settings; every value is checked against the
                               indicator's limits before anything is sent.
  save                         Keeps the applied settings across a restart.
  backup FILE                  Writes the settings kept by the indicator to FILE (a
                               folder: one FILE per indicator, named by its id).
  restore FILE [--save]        Applies the settings of FILE, checked first.
  firmware status              The firmware and whether the built-in image updates it.
  firmware update [FILE] [--yes]
                               Installs FILE.qfw, by default the built-in image; an
                               older image needs --yes.
  monitor [--interval MS] [--duration S] [--csv]
                               Level readings, one line each, until Ctrl-C.

%1
Without --port, --all or --mock the one likely indicator is used.

Exit status: 0 success, 1 an indicator refused or failed, 2 bad usage or bad input
(nothing sent), 3 no indicator found or the port cannot be opened, 130 interrupted.
With several indicators, the worst of their statuses.
)");

// The counts cover the words left after the command's own words: for "firmware update FILE" the
// two leading words are gone and one remains.
struct CommandShape {
    const char* word;
    CliCommand command;
    int least;
    int most; // -1: any number
};

// The two firmware commands are not in this table because they take a second word;
// parseCliArguments() builds their shapes itself. A command added here also has to go into
// commandList() and the help text, which are written by hand.
constexpr CommandShape shapes[] = {
    {"list", CliCommand::List, 0, 0},       {"info", CliCommand::Info, 0, 0},
    {"get", CliCommand::Get, 0, 1},         {"set", CliCommand::Set, 2, -1},
    {"save", CliCommand::Save, 0, 0},       {"backup", CliCommand::Backup, 1, 1},
    {"restore", CliCommand::Restore, 1, 1}, {"monitor", CliCommand::Monitor, 0, 0},
};

// The fields with the values they take, as an indicator of the usual limits allows them.
QString fieldsText() {
    QString text = QStringLiteral("Fields and their values (an indicator may report other limits):\n");
    for (const auto field : allConfigFields()) {
        auto allowed = allowedText(field, defaultLimits());
        if (field == ConfigField::ThreshMax) {
            allowed += QStringLiteral(", in the order orange < red < max");
        }
        // Names are padded to 14 characters so that the values line up: threshOrange has 12 and
        // gets two spaces. A longer name is not cut, it only pushes its values to the right.
        text += QStringLiteral("  %1%2\n").arg(configFieldName(field).leftJustified(14), allowed);
    }
    return text;
}

// QCommandLineParser reads "-1" as the short option "1". No option here is a number, so an
// argument that reads as a negative number is a value; it is marked for the parser and unmarked
// after it.
const QChar valueMark(0xE000);

// Works on its own copy and starts at 1 to leave the program's name alone. "-5" and "-.5" match,
// "-h" and "--port" do not. A word that follows an option is marked as well, so option values need
// unmarking just like the command's words.
QStringList markNegativeNumbers(QStringList arguments) {
    static const QRegularExpression negativeNumber(QStringLiteral("^-(\\d|\\.\\d)"));
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        if (negativeNumber.match(arguments[at]).hasMatch()) {
            arguments[at].prepend(valueMark);
        }
    }
    return arguments;
}

// Takes off one mark at most and returns other text unchanged, so it can be called on a value that
// was never marked.
QString unmarked(QString text) {
    if (text.startsWith(valueMark)) {
        text.remove(0, 1);
    }
    return text;
}

QStringList unmarked(QStringList texts) {
    for (auto& text : texts) {
        text = unmarked(text);
    }
    return texts;
}

QString commandList() {
    return QStringLiteral(
        "list, info, get, set, save, backup, restore, firmware status, firmware update, monitor");
}

std::optional<std::chrono::milliseconds> milliseconds(const QString& text, double scale, double least,
                                                      double most) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < least || value > most) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(std::llround(value * scale));
}

} // namespace

CliParse parseCliArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configure Quorvane sound-level indicators from a shell or a script."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("The indicator on PATH (repeatable: several indicators)."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Every likely indicator."));
    const QCommandLineOption mock(QStringLiteral("mock"), QStringLiteral("The simulated indicator."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Data as JSON."));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Only data and errors: no progress, no confirmations."));
    const QCommandLineOption yes(QStringLiteral("yes"),
                                 QStringLiteral("Install an image older than the running firmware."));
    const QCommandLineOption save(
        QStringLiteral("save"), QStringLiteral("After set or restore, keep the settings across a restart."));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("monitor: CSV with ISO 8601 time, dBA and zone."));
    const QCommandLineOption interval(
        QStringLiteral("interval"),
        QStringLiteral("monitor: milliseconds between readings (100 to 3600000, "
                       "default 1000)."),
        QStringLiteral("MS"));
    const QCommandLineOption duration(QStringLiteral("duration"),
                                      QStringLiteral("monitor: stop after S seconds."), QStringLiteral("S"));
    const QCommandLineOption probe(QStringLiteral("probe"),
                                   QStringLiteral("list: ask each likely indicator for its identity."));
    parser.addOptions(
        {help, version, port, all, mock, json, quiet, yes, save, csv, interval, duration, probe});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see Commands)."),
                                 QStringLiteral("command [arguments]"));

    // parse() only reports a failure, where process() would print and exit by itself; the caller
    // keeps control of output and exit status. An unknown option ends here even when --help is
    // given too.
    if (!parser.parse(markNegativeNumbers(arguments))) {
        return CliUsageError{parser.errorText()};
    }
    // Help and version are answered before the command is looked at, so they work without one.
    // With both given, help wins.
    if (parser.isSet(help)) {
        return CliText{parser.helpText() + commandsText.arg(fieldsText())};
    }
    if (parser.isSet(version)) {
        return CliText{QStringLiteral("quorvanectl %1\n").arg(QString(ProgramIdentity::version))};
    }

    CliRequest request;
    auto words = unmarked(parser.positionalArguments());
    if (words.isEmpty()) {
        return CliUsageError{QStringLiteral("no command given; commands: ") + commandList()};
    }
    const auto word = words.takeFirst();
    std::optional<CommandShape> shape;
    // A bare "firmware" leaves the second word empty and ends in the same error as a wrong one.
    if (word == u"firmware") {
        const auto what = words.isEmpty() ? QString() : words.takeFirst();
        if (what == u"status") {
            shape = CommandShape{"firmware status", CliCommand::FirmwareStatus, 0, 0};
        } else if (what == u"update") {
            shape = CommandShape{"firmware update", CliCommand::FirmwareUpdate, 0, 1};
        } else {
            return CliUsageError{QStringLiteral("firmware needs \"status\" or \"update\"")};
        }
    } else {
        for (const auto& candidate : shapes) {
            if (word == QLatin1String(candidate.word)) {
                shape = candidate;
            }
        }
    }
    if (!shape) {
        // Both texts go into one arg() call, which fills the placeholders in a single pass: a
        // typed word that contains "%2" is printed as it is.
        return CliUsageError{QStringLiteral("unknown command \"%1\"; commands: %2").arg(word, commandList())};
    }
    const auto name = QString::fromLatin1(shape->word);
    // "get a b" fails with 2 words against a most of 1, and "set threshRed" with 1 against a least
    // of 2. For set the most is -1, which skips the upper check.
    if (words.size() < shape->least || (shape->most >= 0 && words.size() > shape->most)) {
        return CliUsageError{
            QStringLiteral("wrong number of arguments for %1; see quorvanectl --help").arg(name)};
    }
    // "set threshOrange 70 threshRed" has three words and passes the minimum of two, but its last
    // word has no partner. Later code walks the words in pairs and relies on this check.
    if (shape->command == CliCommand::Set && words.size() % 2 != 0) {
        return CliUsageError{
            QStringLiteral("set takes FIELD VALUE pairs; \"%1\" has no value").arg(words.last())};
    }
    request.command = shape->command;
    request.arguments = words;
    request.ports = unmarked(parser.values(port));
    request.all = parser.isSet(all);
    request.simulated = parser.isSet(mock);
    request.json = parser.isSet(json);
    request.quiet = parser.isSet(quiet);
    request.yes = parser.isSet(yes);
    request.save = parser.isSet(save);
    request.csv = parser.isSet(csv);
    request.probe = parser.isSet(probe);
    // This comes before the check of --all with --port, so a command line with all three options
    // gets the message about --mock.
    if (request.simulated && (request.all || !request.ports.isEmpty())) {
        return CliUsageError{
            QStringLiteral("--mock stands alone: it cannot be combined with --port or --all")};
    }
    if (request.all && !request.ports.isEmpty()) {
        return CliUsageError{QStringLiteral("--all and --port exclude each other")};
    }
    if (parser.isSet(interval)) {
        // A repeated option counts with its last value. Without the option the request keeps its
        // default of 1000 ms.
        const auto value = milliseconds(unmarked(parser.value(interval)), 1, 100, 3600000);
        if (!value) {
            return CliUsageError{
                QStringLiteral("--interval %1 is not a number of milliseconds from 100 to 3600000")
                    .arg(unmarked(parser.value(interval)))};
        }
        request.interval = *value;
    }
    if (parser.isSet(duration)) {
        // The upper bound is 31 days, 2678400 seconds, and the lower one gives 1 ms, so a duration
        // is never zero. In milliseconds the largest value no longer fits 32 bits, but it fits the
        // 64-bit result of llround. Without the option the duration stays empty and sets no end.
        const auto value = milliseconds(unmarked(parser.value(duration)), 1000, 0.001, 31 * 24 * 3600);
        if (!value) {
            return CliUsageError{QStringLiteral("--duration %1 is not a number of seconds above 0")
                                     .arg(unmarked(parser.value(duration)))};
        }
        request.duration = *value;
    }
    return request;
}

} // namespace quorvane::cli
