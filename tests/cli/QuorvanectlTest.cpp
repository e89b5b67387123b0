/*
 * Runs the command named by the QUORVANECTL environment variable as a child process and checks its
 * exit status, standard output and standard error, often to the exact byte. Most tests start one
 * or two simulators, pass their link paths as `--port` and then run a second command to see what
 * state the indicator was left in. Across the tests, exit 0 stands for success, 1 for an indicator
 * that refused or could not be read, 2 for bad input, 3 for a port that cannot be opened and 130
 * for an interrupt. Settings and backups go to temporary folders that last for the whole test
 * program, so backups left by one test are still there in the next.
 */
#include "firmware/FirmwareImageWriter.h"
#include "support/SimulatorProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/stat.h>

using quorvane::testing::SimulatorProcess;

namespace {

// The upper limit for one wait, not a delay: the waits that use it return as soon as their
// condition holds. It only has to be long enough for a slow machine.
constexpr int patience = 60000; // ms

// What one finished command left behind. The exit code stays -1 unless the process ended by
// itself, and no test expects -1, so a crash or a timeout cannot pass for a result.
struct Run {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;

    // Trimming first drops the final newline, which would otherwise add an empty last entry: "x\n"
    // gives one line, not two. Empty errors still give a list of one empty line, so a size of 1
    // means at most one line, and callers check the text as well.
    QList<QByteArray> errorLines() const { return errors.trimmed().split('\n'); }
};

// Used as the failure message where a test checks an exit code, because the bare number would not
// show what the command printed.
QByteArray describe(const Run& run) {
    return "exit " + QByteArray::number(run.exitCode) + "\nout: " + run.output + "\nerr: " + run.errors;
}

// A simulator serving on its own terminal, ready to be talked to.
std::unique_ptr<SimulatorProcess> startSimulator() {
    // QVERIFY returns from the function it stands in without a value, so it cannot be used here. A
    // simulator that failed to serve is returned all the same, and the caller has to check
    // isServing() before using it.
    auto simulator = std::make_unique<SimulatorProcess>();
    simulator->start();
    // qWaitFor keeps the event loop running while it polls, so signals from the child process are
    // still delivered during the wait.
    if (!QTest::qWaitFor([&] { return simulator->isServing(); }, SimulatorProcess::patience)) {
        qWarning("quorvane-sim did not serve: %s", simulator->notes.constData());
    }
    return simulator;
}

// Lets a test compare lines from several ports without depending on which port answered first. The
// list is taken by value, so the caller's copy keeps its order.
QList<QByteArray> sorted(QList<QByteArray> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and runs a slot once per row
// where a function with the same name plus `_data` exists. The order matters here:
// setSaveAndReadBack counts the files in the backup folder, so it has to stay ahead of the other
// tests that save or update.
class QuorvanectlTest : public QObject {
    Q_OBJECT

private:
    // Holds the configuration and data folders given to every command. Both directories are
    // deleted with the test object, not after each test, so file names in them are shared by all
    // tests.
    QTemporaryDir home_;
    QTemporaryDir files_;

    // Builds a changed copy of the test's own environment and leaves the original alone. With
    // DISPLAY removed, a command that needed an X display would fail, and an inherited
    // QT_QPA_PLATFORM cannot hide that by choosing another platform.
    QProcessEnvironment environment() const {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // The simulated indicator's state and the backups stay out of the user's own folders.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        // backupsOf() builds its path from this same `data` folder, so the two have to change
        // together.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        return environment;
    }

    // Only starts the command. The caller owns the process and does the waiting, which is what the
    // interrupt tests need in order to read output and send signals while it runs. The environment
    // has to be set before start(), as a running child does not see later changes.
    void startCtl(QProcess& process, const QStringList& arguments) const {
        process.setProcessEnvironment(environment());
        process.start(qEnvironmentVariable("QUORVANECTL"), arguments);
    }

    // Runs a command to its end and collects everything it wrote. The wait blocks this process,
    // but the simulators are processes of their own and go on answering meanwhile.
    Run ctl(const QStringList& arguments) const {
        QProcess process;
        startCtl(process, arguments);
        if (!process.waitForFinished(patience)) {
            process.kill();
            // kill() only asks for the end. This second wait lets QProcess see it, so that the
            // exit status below reports a crash and the result becomes -1.
            process.waitForFinished();
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // `arguments` on the indicator at `port`.
    Run ctlOn(const SimulatorProcess& simulator, QStringList arguments) const {
        // The port goes after the command and its own arguments. The list is a copy, so a table
        // row passed in by a test is not changed.
        arguments << QStringLiteral("--port") << simulator.linkPath();
        return ctl(arguments);
    }

    // One folder per indicator id. The simulators in these tests report the same id, so their
    // backups all land in the same folder.
    QString backupsOf(const QString& id) const {
        return home_.filePath(QStringLiteral("data/Brindlex/Quorvane Configurator/backups/") + id);
    }

    // Replaces a file of the same name if there is one. The file is flushed and closed when `file`
    // goes out of scope, before the caller can hand the path to a command.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        const auto path = files_.filePath(name);
        QFile file(path);
        // A short write counts as a failure too, since a truncated image or settings file would
        // make a later test fail for the wrong reason. qFatal ends the program because a function
        // that returns a value cannot use QVERIFY.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this before the other slots and skips them all if it fails, so they can rely
    // on both folders and on a command to start.
    void initTestCase() {
        QVERIFY(home_.isValid() && files_.isValid());
        QVERIFY2(!qEnvironmentVariable("QUORVANECTL").isEmpty(), "run the test through ctest");
    }

    // Needs no simulator: both options have to work without a port.
    void versionAndHelp() {
        const auto version = ctl({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.output.trimmed(), QByteArray("quorvanectl 1.0.4"));
        const auto help = ctl({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        // The entries that end in a newline pin the end of the line as well: "0–31\n" would not
        // match a help text that said 0–310.
        for (const auto* text :
             {"firmware update [FILE] [--yes]", "--port <PATH>", "Exit status: 0 success",
              "  brightness    0–31\n", "  threshMax     30–130 dBA, in the order orange < red < max\n",
              "  colorRed      #RRGGBB\n"}) {
            QVERIFY2(help.output.contains(text), text);
        }
    }

    // Settings set and saved on the indicator are there after it restarts; the save left a backup
    // of what the indicator kept before it.
    void setSaveAndReadBack() {
        auto simulator = startSimulator();
        QVERIFY(simulator->isServing());
        // The colour is given in lower case and without its #, and is expected back as #FF00FF, so
        // this also covers how input is brought into its standard form.
        const auto set = ctlOn(*simulator, {QStringLiteral("set"), QStringLiteral("threshOrange"),
                                            QStringLiteral("62.5"), QStringLiteral("colorMax"),
                                            QStringLiteral("ff00ff"), QStringLiteral("--save")});
        QVERIFY2(set.exitCode == 0, describe(set));
        QCOMPARE(set.output, QByteArray("threshOrange: 62.5\ncolorMax: #FF00FF\nsaved\n"));

        const auto backups = QDir(backupsOf(QStringLiteral("E66038B713578C2A"))).entryList(QDir::Files);
        // Exactly one save has happened in this home folder so far. A test that saves, placed
        // before this one, would raise the count.
        QCOMPARE(backups.size(), 1);
        QFile backup(backupsOf(QStringLiteral("E66038B713578C2A")) + u'/' + backups.first());
        QVERIFY(backup.open(QIODevice::ReadOnly));
        const auto kept = QJsonDocument::fromJson(backup.readAll()).object();
        QCOMPARE(kept[QStringLiteral("reason")].toString(), QStringLiteral("before save"));
        // 60.0 is the value from before the set, so the backup cannot have been taken from the new
        // settings, which hold 62.5. A missing field would read as 0 and fail too.
        QCOMPARE(kept[QStringLiteral("config")].toObject()[QStringLiteral("threshOrange")].toDouble(), 60.0);

        // The indicator restarts (the simulator serves again from its settings file).
        simulator->process.terminate();
        QVERIFY(simulator->process.waitForFinished(patience));
        // Cleared between the end of the first run and the start of the second, so whatever is in
        // the output afterwards comes from the restarted simulator.
        simulator->output.clear();
        simulator->start();
        QTRY_VERIFY_WITH_TIMEOUT(simulator->isServing(), SimulatorProcess::patience);

        const auto one = ctlOn(*simulator, {QStringLiteral("get"), QStringLiteral("threshOrange")});
        QVERIFY2(one.exitCode == 0, describe(one));
        // A single named field prints as a bare value, handy for scripts, while `get` without a
        // field prints "name: value" lines, as badInput expects.
        QCOMPARE(one.output, QByteArray("62.5\n"));
        const auto all = ctlOn(*simulator, {QStringLiteral("get"), QStringLiteral("--json")});
        QVERIFY2(all.exitCode == 0, describe(all));
        const auto settings = QJsonDocument::fromJson(all.output).object();
        QCOMPARE(settings[QStringLiteral("colorMax")].toString(), QStringLiteral("#FF00FF"));
        // threshRed was not part of the set, so it has to keep its 70.0: saving two fields must
        // not disturb the rest.
        QCOMPARE(settings[QStringLiteral("threshRed")].toDouble(), 70.0);
        // Three thresholds, four colours, brightness, averaging and smoothing make ten. A new
        // field changes this count and also the field lists in the messages of badInput_data.
        QCOMPARE(settings.size(), 10);
    }

    // One bad value: a line naming it and what is allowed, exit 2, and the indicator unchanged.
    void badInput_data() {
        // Each row is one run of badInput. A message that contains %1 gets the port's path in that
        // place.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Whether the problem can only be seen once the indicator told its limits.
        QTest::addColumn<bool>("connects");
        // Puts the word `set` in front of the given words, so the rows show only the fields and
        // values under test. The literals are read as UTF-8.
        const auto set = [](std::initializer_list<const char*> words) {
            QStringList arguments{QStringLiteral("set")};
            for (const auto* word : words) {
                arguments.append(QString::fromUtf8(word));
            }
            return arguments;
        };
        // The first pair is valid on purpose. If pairs were sent as they were read, threshOrange
        // would become 61 before the misspelt name was reached, and the check for 60.0 in badInput
        // would fail.
        QTest::newRow("unknown field") << set({"threshOrange", "61", "brightnes", "3"})
                                       << "quorvanectl: brightnes is not a field of settings; fields: "
                                          "threshOrange, threshRed, threshMax, "
                                          "colorGreen, colorOrange, colorRed, colorMax, brightness, "
                                          "averaging, smoothing; nothing was sent"
                                       << false;
        // The text alone shows the mistake, so the command names the allowed range without opening
        // the port.
        QTest::newRow("not a number")
            << set({"brightness", "high"})
            << "quorvanectl: brightness high is not a number; allowed: 0–31; nothing "
               "was sent"
            << false;
        QTest::newRow("not whole")
            << set({"averaging", "2.5"})
            << "quorvanectl: averaging 2.5 is not a whole number; allowed: 1–64; nothing "
               "was sent"
            << false;
        QTest::newRow("malformed colour")
            << set({"colorRed", "#12345"})
            << "quorvanectl: colorRed #12345 is not a colour; allowed: #RRGGBB; "
               "nothing was sent"
            << false;
        // The two brightness values are kept apart by another pair, so a check of neighbouring
        // pairs alone would miss them. Neither 5 nor 6 wins; the whole command is refused.
        QTest::newRow("one field twice")
            << set({"brightness", "5", "threshOrange", "61", "brightness", "6"})
            << "quorvanectl: brightness is given twice; set each field once; nothing was sent" << false;
        // Three words after `set` make one pair and a lone field name, and the pair that is
        // complete must not be sent either.
        QTest::newRow("value without field")
            << set({"threshOrange", "61", "brightness"})
            << "quorvanectl: set takes FIELD VALUE pairs; \"brightness\" has no "
               "value"
            << false;
        // 40 is a proper number and fails only against the indicator's limit of 31, so the message
        // starts with the port. The valid 61 before it must not be applied.
        QTest::newRow("one value out of range")
            << set({"threshOrange", "61", "brightness", "40"})
            << "%1: brightness 40 is outside 0–31; nothing was sent" << true;
        // A negative number is a value like any other, not an option.
        QTest::newRow("negative value")
            << set({"brightness", "-1"}) << "%1: brightness -1 is outside 0–31; nothing was sent" << true;
        // The message shows the number as it was understood, -0.5, and not as it was typed, -.5.
        QTest::newRow("negative threshold")
            << set({"threshOrange", "-.5"}) << "%1: threshOrange -0.5 is outside 30–130; nothing was sent"
            << true;
        // 95 is within 30–130, so the value is fine by itself. It fails only together with the 60
        // and 80 already on the indicator, since 95 is not below 80.
        QTest::newRow("thresholds out of order")
            << set({"threshRed", "95"})
            << "%1: the thresholds 60 / 95 / 80 are not in the order orange < red < max; nothing was sent"
            << true;
        // `get` would not have sent a setting anyway, so its message lists the fields but lacks
        // the "nothing was sent" ending that `set` has.
        QTest::newRow("unknown field to get")
            << QStringList{QStringLiteral("get"), QStringLiteral("loudness")}
            << "quorvanectl: loudness is not a field of settings; fields: threshOrange, threshRed, "
               "threshMax, "
               "colorGreen, colorOrange, colorRed, colorMax, brightness, averaging, smoothing"
            << false;
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate")}
            << "quorvanectl: unknown command \"frobnicate\"; commands: list, info, "
               "get, set, save, backup, restore, firmware status, firmware update, "
               "monitor"
            << false;
        // 5 is below the lower bound of 100. interruptedMonitor uses exactly 100, the smallest
        // interval accepted.
        QTest::newRow("interval too short")
            << QStringList{QStringLiteral("monitor"), QStringLiteral("--interval"), QStringLiteral("5")}
            << "quorvanectl: --interval 5 is not a number of milliseconds from 100 to 3600000" << false;
    }

    void badInput() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(bool, connects);
        // A new simulator for each row, so one row that wrongly changed a setting cannot affect
        // the next.
        auto simulator = startSimulator();
        QVERIFY(simulator->isServing());
        const auto run = ctlOn(*simulator, arguments);
        QVERIFY2(run.exitCode == 2, describe(run));
        // Some messages name the port ("%1"), the others do not.
        const auto expected = message.contains(u"%1") ? message.arg(simulator->linkPath()) : message;
        // Comparing the whole list demands exactly one line, so an extra warning or a usage text
        // after the message would fail.
        QCOMPARE(run.errorLines(), QList<QByteArray>{expected.toUtf8()});
        QVERIFY(run.output.isEmpty());
        // This has to come before the `get` below, which connects to the simulator itself. Rows
        // that do connect are not checked here.
        if (!connects) {
            QVERIFY(!simulator->notes.contains("client connected"));
        }
        const auto after = ctlOn(*simulator, {QStringLiteral("get")});
        QVERIFY2(after.exitCode == 0, describe(after));
        // The three thresholds have to be at their starting values, which covers the rows that
        // paired a valid 61 with a bad value.
        QVERIFY2(after.output.startsWith("threshOrange: 60.0\nthreshRed: 70.0\nthreshMax: 80.0\n"),
                 after.output);
        QVERIFY2(after.output.contains("\ncolorRed: #FF0000\n") &&
                     after.output.contains("\nbrightness: 16\n"),
                 after.output);
    }

    // A backup restores the settings it holds; a bad file is refused before anything is sent.
    void backupAndRestore() {
        auto simulator = startSimulator();
        QVERIFY(simulator->isServing());
        const auto file = files_.filePath(QStringLiteral("hall.json"));
        const auto backup = ctlOn(*simulator, {QStringLiteral("backup"), file});
        QVERIFY2(backup.exitCode == 0, describe(backup));
        QCOMPARE(backup.output, "backed up to " + file.toUtf8() + '\n');

        // Sent without --save, so only the settings in use change. Both values differ from those
        // in the backup, or the restore below would prove nothing; 66 still lies below threshRed
        // at 70.
        const auto set =
            ctlOn(*simulator, {QStringLiteral("set"), QStringLiteral("threshOrange"), QStringLiteral("66"),
                               QStringLiteral("brightness"), QStringLiteral("3")});
        QVERIFY2(set.exitCode == 0, describe(set));
        const auto restore = ctlOn(*simulator, {QStringLiteral("restore"), file, QStringLiteral("--save")});
        QVERIFY2(restore.exitCode == 0, describe(restore));
        // The id in this message belongs to the indicator the backup was taken from, which here is
        // also the one being restored.
        QCOMPARE(restore.output, QByteArray("restored the settings of E66038B713578C2A\nsaved\n"));
        const auto after = ctlOn(*simulator, {QStringLiteral("get"), QStringLiteral("--json")});
        const auto settings = QJsonDocument::fromJson(after.output).object();
        QCOMPARE(settings[QStringLiteral("threshOrange")].toDouble(), 60.0);
        QCOMPARE(settings[QStringLiteral("brightness")].toInt(), 16);

        // Bad files: each a line naming the problem, exit 2, the indicator unchanged.
        QFile kept(file);
        // The bad settings file is made from the good backup, so nothing but the edited values can
        // be the cause of the refusal.
        QVERIFY(kept.open(QIODevice::ReadOnly));
        auto record = QJsonDocument::fromJson(kept.readAll()).object();
        auto values = record[QStringLiteral("config")].toObject();
        values[QStringLiteral("brightness")] = 99;
        // 50 is valid, being within 30–130 and below 70. If the restore sent fields one by one
        // before meeting brightness 99, the last check of this test would find 50.0 and not 60.0.
        values[QStringLiteral("threshOrange")] = 50;
        // toObject() returned a copy, so the edited values have to be put back into the record
        // before it is written.
        record[QStringLiteral("config")] = values;
        const auto outOfRange = writeFile(QStringLiteral("bright.json"), QJsonDocument(record).toJson());
        const auto notJson = writeFile(QStringLiteral("notes.json"), "threshOrange=60\n");
        const auto missing = files_.filePath(QStringLiteral("missing.json"));
        const auto image = writeFile(QStringLiteral("junk.qfw"), QByteArray(300, 'x'));
        const auto fifo = files_.filePath(QStringLiteral("pipe"));
        // Nothing ever writes to this pipe, so a plain open for reading would block. A command
        // that tried it would hang until ctl() killed it and would show up as exit -1.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // Each row holds a command and the start of its error. Only the first row's error begins
        // with the port, because brightness 99 is judged by the indicator's limits; the other
        // files are refused on their own, under the command's name.
        const QList<std::pair<QStringList, QByteArray>> rows{
            {{QStringLiteral("restore"), outOfRange},
             simulator->linkPath().toUtf8() + ": brightness 99 is outside 0–31; nothing was sent"},
            {{QStringLiteral("restore"), notJson},
             "quorvanectl: " + notJson.toUtf8() + ": not a settings file"},
            {{QStringLiteral("restore"), missing},
             "quorvanectl: " + missing.toUtf8() + ": cannot read the file"},
            {{QStringLiteral("firmware"), QStringLiteral("update"), image},
             "quorvanectl: " + image.toUtf8() + " is not a firmware image"},
            {{QStringLiteral("firmware"), QStringLiteral("update"), missing},
             "quorvanectl: " + missing.toUtf8() + ": cannot read the file"},
            // A device or a pipe is refused before it is opened, where reading it would never end.
            {{QStringLiteral("firmware"), QStringLiteral("update"), QStringLiteral("/dev/zero")},
             "quorvanectl: /dev/zero: cannot read the file: not a regular file"},
            {{QStringLiteral("firmware"), QStringLiteral("update"), fifo},
             "quorvanectl: " + fifo.toUtf8() + ": cannot read the file: not a regular file"},
            {{QStringLiteral("restore"), fifo},
             "quorvanectl: " + fifo.toUtf8() + ": cannot read the file: not a regular file"},
        };
        for (const auto& [arguments, message] : rows) {
            const auto run = ctlOn(*simulator, arguments);
            QVERIFY2(run.exitCode == 2, describe(run));
            QCOMPARE(run.errorLines().size(), 1);
            // Only the start is compared, which leaves room for a reason after the expected text;
            // the size check above still holds it to one line.
            QVERIFY2(run.errors.startsWith(message), run.errors);
        }
        const auto unchanged = ctlOn(*simulator, {QStringLiteral("get"), QStringLiteral("threshOrange")});
        // One check after all the rows is enough, since a change made by any of them would still
        // be there.
        QCOMPARE(unchanged.output, QByteArray("60.0\n"));
    }

    // A port that cannot be opened has its own exit status, 3, so a script can tell an absent
    // indicator from a mistyped command, which gives 2.
    void portThatDoesNotExist() {
        const auto path = files_.filePath(QStringLiteral("no-such-port"));
        const auto run = ctl({QStringLiteral("info"), QStringLiteral("--port"), path});
        QVERIFY2(run.exitCode == 3, describe(run));
        // The path appears twice: first as the prefix that says which port the line is about, then
        // within the error text itself.
        QCOMPARE(run.errorLines(), QList<QByteArray>{path.toUtf8() + ": cannot open " + path.toUtf8() +
                                                     ": No such file or directory"});
        QVERIFY(run.output.isEmpty());
    }

    // Several indicators at once: one result per indicator, prefixed with its port, and the exit
    // status of the worst.
    void fleet() {
        // Both simulators report the same id, so only the link paths can tell their results apart.
        auto first = startSimulator();
        auto second = startSimulator();
        QVERIFY(first->isServing() && second->isServing());
        const auto missing = files_.filePath(QStringLiteral("unplugged"));
        const QStringList ports{QStringLiteral("--port"), first->linkPath(), QStringLiteral("--port"),
                                second->linkPath()};

        const auto set = ctl(QStringList{QStringLiteral("set"), QStringLiteral("threshOrange"),
                                         QStringLiteral("64"), QStringLiteral("--save")} +
                             ports + QStringList{QStringLiteral("--port"), missing});
        // The two simulators succeed, yet the run ends with 3 because of the missing port. The
        // checks below show that its failure did not stop the others from being set and saved.
        QVERIFY2(set.exitCode == 3, describe(set));
        const auto a = first->linkPath().toUtf8();
        const auto b = second->linkPath().toUtf8();
        // Both sides are sorted because lines from different ports may come in either order.
        QCOMPARE(
            sorted(set.output.trimmed().split('\n')),
            sorted({a + ": threshOrange: 64.0", a + ": saved", b + ": threshOrange: 64.0", b + ": saved"}));
        QCOMPARE(set.errorLines(), QList<QByteArray>{missing.toUtf8() + ": cannot open " + missing.toUtf8() +
                                                     ": No such file or directory"});

        const auto get = ctl(QStringList{QStringLiteral("get"), QStringLiteral("threshOrange")} + ports);
        QVERIFY2(get.exitCode == 0, describe(get));
        // With more than one port even the bare value of a single field gets its port in front.
        QCOMPARE(sorted(get.output.trimmed().split('\n')),
                 sorted({first->linkPath().toUtf8() + ": 64.0", second->linkPath().toUtf8() + ": 64.0"}));

        // The listing marks the offered ports as likely indicators; --probe asks each who it is.
        const auto probe = ctl(QStringList{QStringLiteral("list"), QStringLiteral("--probe")} + ports);
        QVERIFY2(probe.exitCode == 0, describe(probe));
        for (const auto& port : {a, b}) {
            QVERIFY2(probe.output.contains("* " + port + '\n'), probe.output);
            QVERIFY2(probe.output.contains(port + ": id=E66038B713578C2A fw=0.0.9\n"), probe.output);
        }
        // With --json all of it is one JSON array: each probe's answer, or why there was none,
        // inside its port's object.
        const auto probeJson = ctl(QStringList{QStringLiteral("list"), QStringLiteral("--probe"),
                                               QStringLiteral("--json"), QStringLiteral("--port"), missing} +
                                   ports);
        // The failure to open the missing port is reported inside the JSON, so standard error
        // stays empty and a script has one place to look.
        QVERIFY2(probeJson.errors.isEmpty(), probeJson.errors);
        QJsonParseError parsed;
        const auto listing = QJsonDocument::fromJson(probeJson.output, &parsed);
        QVERIFY2(parsed.error == QJsonParseError::NoError && listing.isArray(), probeJson.output);
        // Keyed by path, since the order of the listing is not fixed here. Entries without a
        // `probe` key are passed over, so the count of 3 below covers the two simulators and the
        // missing port.
        QMap<QString, QJsonObject> probed;
        for (const auto& entry : listing.array()) {
            const auto object = entry.toObject();
            if (object.contains(QStringLiteral("probe"))) {
                probed.insert(object[QStringLiteral("path")].toString(),
                              object[QStringLiteral("probe")].toObject());
            }
        }
        QCOMPARE(probed.size(), 3);
        for (const auto& port : {first->linkPath(), second->linkPath()}) {
            // Comparing whole objects also shows that a port that answered carries no `error` key.
            QCOMPARE(probed[port], (QJsonObject{{QStringLiteral("id"), QStringLiteral("E66038B713578C2A")},
                                                {QStringLiteral("fw"), QStringLiteral("0.0.9")}}));
        }
        QCOMPARE(probed[missing][QStringLiteral("error")].toString(),
                 QStringLiteral("cannot open %1: No such file or directory").arg(missing));
        // The exit status is still 3, although standard error was empty and the JSON was complete.
        QVERIFY2(probeJson.exitCode == 3, describe(probeJson));

        // Data as JSON: one object per line, each naming its port.
        const auto info = ctl(QStringList{QStringLiteral("info"), QStringLiteral("--json")} + ports);
        QVERIFY2(info.exitCode == 0, describe(info));
        QStringList seen;
        // Each line is parsed by itself, because this output is a series of objects and not one
        // JSON document as `list --json` gives. A line that is not JSON yields an empty object and
        // fails the threshold check.
        for (const auto& line : info.output.trimmed().split('\n')) {
            const auto object = QJsonDocument::fromJson(line).object();
            seen.append(object[QStringLiteral("port")].toString());
            QCOMPARE(object[QStringLiteral("settings")].toObject()[QStringLiteral("threshOrange")].toDouble(),
                     64.0);
        }
        seen.sort();
        QStringList paths{first->linkPath(), second->linkPath()};
        paths.sort();
        QCOMPARE(seen, paths);
    }

    // Only `firmware update` changes the firmware: `info` says an update is available and leaves it.
    void firmwareUpdate() {
        auto simulator = startSimulator();
        QVERIFY(simulator->isServing());
        const auto info = ctlOn(*simulator, {QStringLiteral("info")});
        QVERIFY2(info.exitCode == 0, describe(info));
        // The simulator starts with 0.0.9, and no image file is named, so 1.0.1 is the version the
        // command itself has to offer.
        QVERIFY2(info.output.contains("\nfirmware: 0.0.9 (update available: 1.0.1)\n"), info.output);
        const auto before = ctlOn(
            *simulator, {QStringLiteral("firmware"), QStringLiteral("status"), QStringLiteral("--json")});
        QVERIFY2(before.exitCode == 0, describe(before));
        auto status = QJsonDocument::fromJson(before.output).object();
        QCOMPARE(status[QStringLiteral("running")].toObject()[QStringLiteral("version")].toString(),
                 QStringLiteral("0.0.9"));
        QCOMPARE(status[QStringLiteral("decision")].toString(), QStringLiteral("update"));

        // No FILE is given, so the image installed has to be the 1.0.1 that `info` announced.
        const auto update = ctlOn(
            *simulator, {QStringLiteral("firmware"), QStringLiteral("update"), QStringLiteral("--yes")});
        QVERIFY2(update.exitCode == 0, describe(update));
        QCOMPARE(update.output, QByteArray("updated to 1.0.1\n"));
        // Not a terminal: plain progress lines, a tenth of the upload at a time, then each phase.
        QList<QByteArray> progress;
        // Gives eleven lines, 0% to 100%, and the four phases below bring the total to fifteen.
        for (int percent = 0; percent <= 100; percent += 10) {
            progress.append("uploading " + QByteArray::number(percent) + '%');
        }
        progress << "installing"
                 << "waiting for the indicator to restart"
                 << "confirming the new firmware"
                 << "done";
        // The exact list also fixes the order and rules out repeated lines. Progress goes to
        // standard error, so standard output holds only the result.
        QCOMPARE(update.errorLines(), progress);

        const auto after = ctlOn(
            *simulator, {QStringLiteral("firmware"), QStringLiteral("status"), QStringLiteral("--json")});
        status = QJsonDocument::fromJson(after.output).object();
        QCOMPARE(status[QStringLiteral("running")].toObject()[QStringLiteral("version")].toString(),
                 QStringLiteral("1.0.1"));
        // The image has to be confirmed and not just running: one left on trial would show the
        // right version and still be given up after a few restarts.
        QCOMPARE(status[QStringLiteral("state")].toString(), QStringLiteral("confirmed"));
        QCOMPARE(status[QStringLiteral("decision")].toString(), QStringLiteral("current"));
        // The update was preceded by a backup of the settings.
        const auto backups = QDir(backupsOf(QStringLiteral("E66038B713578C2A"))).entryList(QDir::Files);
        // The folder also keeps backups from tests that ran before this one, so no exact number is
        // expected.
        QVERIFY(!backups.isEmpty());
    }

    // The safety rules of the window: the security floor always, an older image only with --yes.
    void firmwareSafety_data() {
        // An empty message marks the row that should succeed without any error text. `yes` says
        // whether --yes is added to the command.
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("security");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Exit 2, as for other bad input: the user can change the outcome by adding --yes.
        QTest::newRow("older image without --yes")
            << "0.0.5" << 1 << false << 2
            << "%1: 0.0.5 is older than the running 0.0.9; add --yes to install it anyway, nothing was sent";
        // 2.0.0 is newer than 0.0.9, so the version is no obstacle. Security version 0 is below
        // the minimum of 1, and --yes does not override that.
        QTest::newRow("below the security floor, even with --yes")
            << "2.0.0" << 0 << true << 1
            << "%1: refused: the image's security version 0 is below the indicator's minimum 1";
        QTest::newRow("the running version") << "0.0.9" << 1 << false << 0 << QString();
    }

    void firmwareSafety() {
        QFETCH(QString, version);
        // The table holds a plain int. It is cast to quint32 where the image is described, because
        // a braced initialiser does not accept a narrowing conversion from a variable.
        QFETCH(int, security);
        QFETCH(bool, yes);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        auto simulator = startSimulator();
        QVERIFY(simulator->isServing());
        // The version is part of the file name, so each row writes its own image.
        const auto image =
            writeFile(QStringLiteral("image-%1.qfw").arg(version),
                      quorvane::writeFirmwareImage(
                          {.version = version, .securityVersion = static_cast<quint32>(security)},
                          quorvane::generatedFirmwarePayload(4096, 3)));
        QStringList arguments{QStringLiteral("firmware"), QStringLiteral("update"), image};
        if (yes) {
            arguments.append(QStringLiteral("--yes"));
        }
        const auto run = ctlOn(*simulator, arguments);
        QVERIFY2(run.exitCode == exitCode, describe(run));
        if (message.isEmpty()) {
            // Installing the running version again counts as success: exit 0, a note on standard
            // output and no upload progress on standard error.
            QVERIFY(run.errors.isEmpty());
            QCOMPARE(run.output, QByteArray("already runs 0.0.9\n"));
        } else {
            QCOMPARE(run.errorLines(), QList<QByteArray>{message.arg(simulator->linkPath()).toUtf8()});
        }
        const auto after = ctlOn(*simulator, {QStringLiteral("firmware"), QStringLiteral("status")});
        // The firmware has to be unchanged in all three rows. The space after the version keeps a
        // longer one such as 0.0.90 from matching.
        QVERIFY2(after.output.startsWith("running: 0.0.9 "), after.output);
    }

    void unreadableFirmwareStatus_data() {
        // Reading the status and updating both depend on the same answer from the indicator, so
        // all three commands have to fail in the same way.
        QTest::addColumn<QStringList>("command");
        QTest::newRow("status") << QStringList{QStringLiteral("firmware"), QStringLiteral("status")};
        QTest::newRow("status as JSON")
            << QStringList{QStringLiteral("firmware"), QStringLiteral("status"), QStringLiteral("--json")};
        QTest::newRow("update") << QStringList{QStringLiteral("firmware"), QStringLiteral("update")};
    }

    // A garbled "fw info" is a failure to read, not a verdict on the firmware; nothing is sent.
    void unreadableFirmwareStatus() {
        QFETCH(QStringList, command);
        // Started directly and not through startSimulator(), which passes no arguments. The link
        // and settings paths are therefore given by hand next to the extra options.
        SimulatorProcess simulator;
        simulator.start({QStringLiteral("--link"), simulator.linkPath(), QStringLiteral("--settings"),
                         simulator.settingsPath(), QStringLiteral("--garble"), QStringLiteral("fw info"),
                         QStringLiteral("--garble"), QStringLiteral("fw info:2")});
        QVERIFY(QTest::qWaitFor([&] { return simulator.isServing(); }, SimulatorProcess::patience));
        const auto run = ctlOn(simulator, command);
        // Exit 1 and not 3: the port was opened, but the answer that came through it could not be
        // used.
        QVERIFY2(run.exitCode == 1, describe(run));
        QVERIFY(run.output.isEmpty());
        QCOMPARE(run.errorLines().size(), 1);
        QVERIFY2(run.errors.startsWith(simulator.linkPath().toUtf8() +
                                       ": the firmware status could not be read: "),
                 run.errors);
        // The next reading is whole again, and the indicator kept its firmware.
        const auto after = ctlOn(simulator, {QStringLiteral("firmware"), QStringLiteral("status")});
        QVERIFY2(after.output.startsWith("running: 0.0.9 "), after.output);
    }

    // Ctrl-C ends a monitor with 130 and closes the port: the next command finds it free.
    void interruptedMonitor() {
        auto simulator = startSimulator();
        QVERIFY(simulator->isServing());
        QProcess monitor;
        startCtl(monitor, {QStringLiteral("monitor"), QStringLiteral("--interval"), QStringLiteral("100"),
                           QStringLiteral("--port"), simulator->linkPath()});
        QByteArray output;
        // The signal is delivered while the event loop runs, which QTRY_VERIFY_WITH_TIMEOUT sees
        // to between its checks. Data is added piece by piece, as a line may arrive in parts.
        QObject::connect(&monitor, &QProcess::readyReadStandardOutput,
                         [&] { output += monitor.readAllStandardOutput(); });
        // Two complete lines show that the monitor keeps going after its first reading, and that
        // the first line is whole before it is matched.
        QTRY_VERIFY_WITH_TIMEOUT(output.count('\n') >= 2, patience);
        // The pattern is anchored to the first line only. Both a "warming up" line and a reading
        // such as "61.3 dBA orange" are accepted, since the indicator may not be ready yet.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z "
                                                   "(warming up|\\d+\\.\\d dBA (green|orange|red|max))\n"))
                     .match(QString::fromUtf8(output))
                     .hasMatch(),
                 output);
        ::kill(static_cast<pid_t>(monitor.processId()), SIGINT);
        QVERIFY(monitor.waitForFinished(patience));
        // A process killed by SIGINT would count as a crash exit. A normal exit with 130, the
        // usual 128 plus signal number 2, shows that the command caught the signal and shut down
        // by itself.
        QCOMPARE(monitor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(monitor.exitCode(), 130);
        // The simulator notices the closed port in its own time, so the test waits for its note
        // before the next command opens the port.
        QTRY_VERIFY_WITH_TIMEOUT(simulator->notes.contains("client disconnected"), patience);

        const auto after = ctlOn(*simulator, {QStringLiteral("get"), QStringLiteral("brightness")});
        QVERIFY2(after.exitCode == 0, describe(after));
        QCOMPARE(after.output, QByteArray("16\n"));
    }

    // Ctrl-C during an upload: the indicator drops the partial image and keeps its firmware.
    void interruptedUpdate() {
        auto simulator = startSimulator();
        QVERIFY(simulator->isServing());
        // Large enough that the upload is still under way when Ctrl-C arrives.
        const auto image =
            writeFile(QStringLiteral("large.qfw"),
                      quorvane::writeFirmwareImage({.version = QStringLiteral("2.0.0"), .securityVersion = 1},
                                                   quorvane::generatedFirmwarePayload(1000000, 5)));
        QProcess update;
        // --yes is not needed, because 2.0.0 is newer than the running 0.0.9.
        startCtl(update, {QStringLiteral("firmware"), QStringLiteral("update"), image,
                          QStringLiteral("--port"), simulator->linkPath()});
        QByteArray errors;
        QObject::connect(&update, &QProcess::readyReadStandardError,
                         [&] { errors += update.readAllStandardError(); });
        // The first progress line proves that the upload has begun; a signal sent earlier would
        // test an interrupt before any data was sent.
        QTRY_VERIFY_WITH_TIMEOUT(errors.contains("uploading "), patience);
        ::kill(static_cast<pid_t>(update.processId()), SIGINT);
        QVERIFY(update.waitForFinished(patience));
        // Takes whatever the handler has not read yet, so that the closing message is part of the
        // text checked below.
        errors += update.readAllStandardError();
        QCOMPARE(update.exitStatus(), QProcess::NormalExit);
        QVERIFY2(update.exitCode() == 130, errors);
        QVERIFY2(errors.endsWith(simulator->linkPath().toUtf8() + ": update aborted\n"), errors);
        // Shows that the interrupt came before the upload was complete. Without this the test
        // could pass with a whole image on the indicator.
        QVERIFY2(!errors.contains("uploading 100%"), errors);

        const auto after = ctlOn(
            *simulator, {QStringLiteral("firmware"), QStringLiteral("status"), QStringLiteral("--json")});
        QVERIFY2(after.exitCode == 0, describe(after));
        const auto status = QJsonDocument::fromJson(after.output).object();
        QCOMPARE(status[QStringLiteral("running")].toObject()[QStringLiteral("version")].toString(),
                 QStringLiteral("0.0.9"));
        // The key has to be present and null. A missing key would be undefined, which isNull()
        // does not accept.
        QVERIFY(status[QStringLiteral("staged")].isNull());
    }

    // Ctrl-C once "fw install" went out: nothing can stop the install, so the first one is declined
    // and the update goes on to confirm the image; the run ends as the update does.
    void interruptDeclinedWhileInstalling() {
        auto simulator = startSimulator();
        QVERIFY(simulator->isServing());
        const auto image =
            writeFile(QStringLiteral("next.qfw"),
                      quorvane::writeFirmwareImage({.version = QStringLiteral("2.0.0"), .securityVersion = 1},
                                                   quorvane::generatedFirmwarePayload(4096, 7)));
        QProcess update;
        startCtl(update, {QStringLiteral("firmware"), QStringLiteral("update"), image,
                          QStringLiteral("--port"), simulator->linkPath()});
        QByteArray errors;
        QObject::connect(&update, &QProcess::readyReadStandardError,
                         [&] { errors += update.readAllStandardError(); });
        // "installing" is the first line after the upload, so the signal falls in the part of the
        // update that can no longer be called off.
        QTRY_VERIFY_WITH_TIMEOUT(errors.contains("installing"), patience);
        ::kill(static_cast<pid_t>(update.processId()), SIGINT);
        QVERIFY(update.waitForFinished(patience));
        errors += update.readAllStandardError();
        const auto output = update.readAllStandardOutput();
        // The interrupt leaves no mark on the exit status: the update was completed, so it is 0
        // and not 130.
        QVERIFY2(update.exitCode() == 0, errors);
        QCOMPARE(output, QByteArray("updated to 2.0.0\n"));
        // The answer to Ctrl-C goes to standard error, which is why standard output could be
        // compared above with the result line alone.
        QVERIFY2(
            errors.contains(simulator->linkPath().toUtf8() +
                            ": the indicator is installing 2.0.0 and restarts into it whatever happens now; "
                            "waiting to confirm it (Ctrl-C again to stop waiting)\n"),
            errors);
        const auto after = ctlOn(*simulator, {QStringLiteral("firmware"), QStringLiteral("status")});
        QVERIFY2(after.output.contains("state: confirmed\n"), after.output);
    }

    // A second Ctrl-C stops the waiting and says what that leaves behind; the image on trial is
    // then confirmed by the next `firmware update` rather than installed again.
    void secondInterruptLeavesTheImageOnTrial() {
        // --stay-away keeps the simulator absent after the install, which leaves time for two
        // interrupts before the update can confirm the image.
        SimulatorProcess simulator;
        // Back long after the update's first look for it.
        simulator.start({QStringLiteral("--link"), simulator.linkPath(), QStringLiteral("--settings"),
                         simulator.settingsPath(), QStringLiteral("--stay-away"), QStringLiteral("8000")});
        QVERIFY(QTest::qWaitFor([&] { return simulator.isServing(); }, SimulatorProcess::patience));
        const auto image =
            writeFile(QStringLiteral("trial.qfw"),
                      quorvane::writeFirmwareImage({.version = QStringLiteral("2.0.0"), .securityVersion = 1},
                                                   quorvane::generatedFirmwarePayload(4096, 8)));
        QProcess update;
        startCtl(update, {QStringLiteral("firmware"), QStringLiteral("update"), image,
                          QStringLiteral("--port"), simulator.linkPath()});
        QByteArray errors;
        QObject::connect(&update, &QProcess::readyReadStandardError,
                         [&] { errors += update.readAllStandardError(); });
        QTRY_VERIFY_WITH_TIMEOUT(errors.contains("installing"), patience);
        ::kill(static_cast<pid_t>(update.processId()), SIGINT);
        // The second signal waits until the first has been answered. Two SIGINTs sent in quick
        // succession may be merged into one while the first is pending, and then the command would
        // go on waiting.
        QTRY_VERIFY_WITH_TIMEOUT(errors.contains("Ctrl-C again"), patience);
        ::kill(static_cast<pid_t>(update.processId()), SIGINT);
        QVERIFY(update.waitForFinished(patience));
        errors += update.readAllStandardError();
        QVERIFY2(update.exitCode() == 130, errors);
        // The message has to name both versions, the one on trial and the one it falls back to,
        // and the command that settles the matter.
        QVERIFY2(errors.endsWith(
                     simulator.linkPath().toUtf8() +
                     ": update aborted: 2.0.0 is installed but not confirmed; the indicator runs it on "
                     "trial and goes back to 0.0.9 by itself after a few restarts unless "
                     "`quorvanectl firmware update` confirms it\n"),
                 errors);

        // Once it is back: on trial, said so, and confirmed by the next update.
        Run status;
        // Each attempt is a full run of the command, which fails for as long as the simulator is
        // away. The assignment keeps the last, successful run for the check that follows.
        QTRY_VERIFY_WITH_TIMEOUT(
            (status = ctlOn(simulator, {QStringLiteral("firmware"), QStringLiteral("status")})).exitCode == 0,
            patience * 2);
        QVERIFY2(
            status.output.contains("state: trial\non trial: 2.0.0 is not confirmed; `quorvanectl firmware "
                                   "update` confirms it\n"),
            status.output);
        // The same image is offered again. The answer has to be "confirmed" and not "updated to",
        // which shows that the trial image was recognised and not installed a second time.
        const auto confirm = ctlOn(simulator, {QStringLiteral("firmware"), QStringLiteral("update"), image});
        QVERIFY2(confirm.exitCode == 0, describe(confirm));
        QCOMPARE(confirm.output, QByteArray("confirmed 2.0.0, which was on trial\n"));
        const auto after = ctlOn(simulator, {QStringLiteral("firmware"), QStringLiteral("status")});
        QVERIFY2(after.output.contains("state: confirmed\n"), after.output);
    }

    // --mock: the simulated indicator, its state kept in the configurator's settings between runs.
    void mockIndicator() {
        // No simulator process is started here; the command plays the indicator itself and lists
        // it as a port named MOCK0.
        const auto list = ctl({QStringLiteral("list"), QStringLiteral("--mock"), QStringLiteral("--json")});
        QVERIFY2(list.exitCode == 0, describe(list));
        const auto ports = QJsonDocument::fromJson(list.output).array();
        QCOMPARE(ports.first().toObject()[QStringLiteral("path")].toString(), QStringLiteral("MOCK0"));
        QCOMPARE(ports.first().toObject()[QStringLiteral("likelyQuorvane")].toBool(), true);

        const auto set = ctl({QStringLiteral("--mock"), QStringLiteral("set"), QStringLiteral("brightness"),
                              QStringLiteral("20"), QStringLiteral("--save"), QStringLiteral("--quiet")});
        QVERIFY2(set.exitCode == 0, describe(set));
        // --quiet leaves out the lines that a set and a save would otherwise print; the exit
        // status alone tells of success.
        QVERIFY(set.output.isEmpty());
        const auto get = ctl({QStringLiteral("--mock"), QStringLiteral("get"), QStringLiteral("brightness")});
        // This is a new process, so 20 can only come from what the previous run stored. It was
        // stored under the temporary home folder, not in the user's own settings.
        QCOMPARE(get.output, QByteArray("20\n"));

        // Readings as CSV once the indicator has warmed up.
        const auto csv = ctl({QStringLiteral("--mock"), QStringLiteral("monitor"), QStringLiteral("--csv"),
                              QStringLiteral("--interval"), QStringLiteral("250"),
                              QStringLiteral("--duration"), QStringLiteral("2.5")});
        QVERIFY2(csv.exitCode == 0, describe(csv));
        const auto rows = csv.output.split('\n');
        // The CSV lines end in \r\n. Splitting at \n leaves the \r on each line, which is why it
        // appears here and in the pattern below.
        QCOMPARE(rows.first(), QByteArray("time,dBA,zone\r"));
        // Unlike the pattern in interruptedMonitor, this has no "warming up" form: a row without a
        // reading must not appear in the CSV.
        const QRegularExpression row(QStringLiteral(
            "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z,\\d+\\.\\d,(green|orange|red|max)\r$"));
        QList<QDateTime> times;
        for (const auto& line : rows.mid(1)) {
            // The output ends in a newline, so the last piece of the split is empty and is no row.
            if (!line.isEmpty()) {
                QVERIFY2(row.match(QString::fromUtf8(line)).hasMatch(), line);
                // The time is the text before the first comma. The format with milliseconds is
                // needed because the gaps checked below are fractions of a second.
                times.append(
                    QDateTime::fromString(QString::fromUtf8(line.split(',').first()), Qt::ISODateWithMs));
            }
        }
        // Without at least one reading the checks below would pass on nothing. The upper limit
        // comes from the options: 2.5 s at 250 ms is ten steps, and a reading at the very start
        // makes eleven. Warming up may leave fewer.
        QVERIFY2(!times.isEmpty(), csv.output);
        // The pace holds to the end: no burst of readings as the duration runs out.
        QVERIFY2(times.size() <= 11, csv.output);
        // Neighbouring readings have to be at least 125 ms apart, half the interval. That allows
        // for a late timer but not for readings issued back to back. With a single reading there
        // is no pair to compare.
        for (qsizetype at = 1; at < times.size(); ++at) {
            QVERIFY2(times[at - 1].msecsTo(times[at]) >= 125, csv.output);
        }
    }
};

// Creates a QCoreApplication, which gives QProcess its event loop without needing a display. The
// .moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(QuorvanectlTest)
#include "QuorvanectlTest.moc"
