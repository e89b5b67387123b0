/*
 * Runs the simulator as a child process and checks what it sends over the terminal behind its
 * link, down to the byte, and how it exits. Tests that talk to it wait for the ready line on its
 * output, open a client on the link and compare replies with echo and prompt included. Notes
 * gathered from the process tell when it saw a close or came back from a restart, which must be
 * awaited before the next open. The other tests expect a refused start-up or an end by signal, and
 * look at the exit code and the link path.
 */
#include "support/SimulatorProcess.h"
#include "support/TerminalClient.h"
#include "support/TestFirmwareImage.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cerrno>
#include <chrono>
#include <memory>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using quorvane::testing::framed;
using quorvane::testing::TestFirmwareImage;
using Simulator = quorvane::testing::SimulatorProcess;
using Client = quorvane::testing::TerminalClient;

namespace {

constexpr int patience = 10000; // ms

// The firmware the simulator starts with is 0.0.9; after an install the same id is expected with
// the new version.
const QByteArray identityLine = "QUORVANE id=E66038B713578C2A fw=0.0.9";

} // namespace

class QuorvaneSimTest : public QObject {
    Q_OBJECT

    static void startServing(Simulator& simulator) {
        // A failed check in here returns from this helper only, not from the test that called it.
        // Callers therefore look at currentTestFailed() before they open a client.
        simulator.start();
        QTRY_COMPARE_WITH_TIMEOUT(simulator.output, simulator.readyLine(), patience);
        QVERIFY(QFileInfo(simulator.linkPath()).isSymLink());
    }

private Q_SLOTS:
    void answersOnTheTerminalByteForByte() {
        Simulator simulator;
        startServing(simulator);
        QVERIFY(!QTest::currentTestFailed());
        Client client(simulator.linkPath());
        QVERIFY(client.isOpen());
        // Right after the open, still within the warm-up.
        QCOMPARE(client.exchange("dba"), framed("dba", "dba: warming up..."));
        QCOMPARE(client.exchange("id"), framed("id", identityLine));
        // An empty line is no command: it gets a line break and a new prompt, with no reply text.
        QCOMPARE(client.exchange(""), QByteArray("\r\n> "));
        QCOMPARE(client.exchange("set color green #00ff7f"),
                 framed("set color green #00ff7f", "set color green = #00FF7F ('save' to persist)"));
    }

    void savedSettingsSurviveAReconnect() {
        Simulator simulator;
        startServing(simulator);
        QVERIFY(!QTest::currentTestFailed());
        {
            Client client(simulator.linkPath());
            QVERIFY(client.isOpen());
            QCOMPARE(client.exchange("set averaging 8"),
                     framed("set averaging 8", "set averaging = 8 windows (~0.8 s) ('save' to persist)"));
            QCOMPARE(client.exchange("save"), framed("save", "saved"));
            // Set after the save and left unsaved on purpose: the reconnect has to drop it.
            QCOMPARE(client.exchange("set brightness 3"),
                     framed("set brightness 3", "set brightness = 3 ('save' to persist)"));
        }
        // The next open must be a start-up of its own, so wait until the simulator saw the close.
        QTRY_VERIFY_WITH_TIMEOUT(simulator.notes.contains("client disconnected"), patience);
        Client again(simulator.linkPath());
        QVERIFY(again.isOpen());
        QCOMPARE(again.exchange("get averaging"),
                 framed("get averaging", "mic averaging: 8 windows (~0.8 s), range 1..64"));
        // Brightness reads 16 and not 3, so a new start-up loads what was saved and forgets the
        // rest. Averaging, saved at 8, is the counterpart.
        QCOMPARE(again.exchange("get brightness"), framed("get brightness", "brightness: 16 (0..31)"));
    }

    void firmwareInstallDropsTheLinkAndServesAgain() {
        Simulator simulator;
        startServing(simulator);
        QVERIFY(!QTest::currentTestFailed());
        // 2500 bytes in chunks of 1024 make three data commands, the last with 452 bytes, hence
        // the running totals 1024, 2048 and 2500.
        const auto image = TestFirmwareImage::make(QStringLiteral("1.2.3"), 2, 2500);
        {
            Client client(simulator.linkPath());
            QVERIFY(client.isOpen());
            const QByteArray begin = image.beginCommand().toLatin1();
            QCOMPARE(client.exchange(begin), framed(begin, "fw ready: size=2500 chunk=1024"));
            const QList<QByteArray> accepted{"fw ok: 1024/2500", "fw ok: 2048/2500", "fw ok: 2500/2500"};
            const auto data = image.dataCommands();
            // Must hold before the loop, which uses one index for both lists.
            QCOMPARE(data.size(), accepted.size());
            for (qsizetype index = 0; index < data.size(); ++index) {
                // No echo while the transfer is open.
                QCOMPARE(client.exchange(data[index].toLatin1()),
                         QByteArray("\r\n" + accepted[index] + "\r\n> "));
            }
            // The transfer is still open when this line arrives, so it is not echoed either. It
            // closes the transfer, and "fw install" below comes back with its echo.
            QCOMPARE(client.exchange("fw end"),
                     QByteArray("\r\nfw staged: version=1.2.3 security=2 size=2500 pending=yes\r\n> "));
            QCOMPARE(client.exchange("fw install"), framed("fw install", "fw installing"));
            // The indicator restarts: the terminal goes away under the client, as when unplugged.
            QVERIFY(client.nextReadResult() <= 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(simulator.notes.contains("serving again"), patience);
        Client restarted(simulator.linkPath());
        QVERIFY(restarted.isOpen());
        QCOMPARE(restarted.exchange("id"), framed("id", "QUORVANE id=E66038B713578C2A fw=1.2.3"));
        QVERIFY(restarted.exchange("fw info").contains("\r\nfw state: trial trials=0/3\r\n"));
        QCOMPARE(restarted.exchange("fw confirm"), framed("fw confirm", "fw confirmed"));
        // The restart happened inside the same process: its output still holds the one ready line
        // and nothing more.
        QCOMPARE(simulator.output, simulator.readyLine());
    }

    void misbehavesAsAskedOnTheWire_data() {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("received");
        const QByteArray identity = framed("id", identityLine);
        const QByteArray version = framed("version", "Quorvane v0.0.9");
        // The length is given because the bytes include a zero, at which a plain C string would
        // end.
        const QByteArray garbage("\xff\xfe\x00\x80\xc3(\x1b[2J\x07\x7f#%~\xed\xa0\x80", 18);
        // Only the first "id" is garbled. It comes back without an echo, as the garbage and a
        // prompt, and the second one is answered as usual.
        QTest::newRow("garbled reply") << QStringList{QStringLiteral("--garble"), QStringLiteral("id")}
                                       << QByteArray("id\nid") << garbage + "\r\n> " + identity;
        // The number after the colon picks the second "id". Nothing of it reaches the wire, not
        // even its echo, so the version reply follows straight on the first identity.
        QTest::newRow("second id never answered")
            << QStringList{QStringLiteral("--mute"), QStringLiteral("id:2")} << QByteArray("id\nid\nversion")
            << identity + version;
        QTest::newRow("first two ids ignored")
            << QStringList{QStringLiteral("--ignore-ids"), QStringLiteral("2")} << QByteArray("id\nid\nid")
            << identity;
        // The unasked line comes after the prompt that closes the version reply and before the
        // echo of the next command.
        QTest::newRow("line after a reply")
            << QStringList{QStringLiteral("--say"), QStringLiteral("after:version=fw note: unasked")}
            << QByteArray("version\nid") << version + "fw note: unasked\r\n" + identity;
        QTest::newRow("line after a start-up")
            << QStringList{QStringLiteral("--say"), QStringLiteral("at:1500=booted")} << QByteArray("id")
            << identity + "booted\r\n";
        // The pause inside the prompt changes the timing alone; the bytes are those of an
        // undisturbed exchange.
        QTest::newRow("split prompt") << QStringList{QStringLiteral("--split-prompt"), QStringLiteral("300")}
                                      << QByteArray("id\nversion") << identity + version;
    }

    // The switches that make the simulator misbehave as real hardware does, byte for byte.
    void misbehavesAsAskedOnTheWire() {
        QFETCH(QStringList, switches);
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, received);
        Simulator simulator;
        // A list passed to start() stands in for the default arguments, so the link and the
        // settings file have to be named again beside the switches.
        simulator.start(QStringList{QStringLiteral("--link"), simulator.linkPath(),
                                    QStringLiteral("--settings"), simulator.settingsPath()} +
                        switches);
        QTRY_COMPARE_WITH_TIMEOUT(simulator.output, simulator.readyLine(), patience);
        Client client(simulator.linkPath());
        QVERIFY(client.isOpen());
        // The end of the expected text is passed along because a bare prompt would not do as an
        // end mark: in the garbled row one already follows the garbage, and the start-up row ends
        // in "booted" without one. Twelve bytes reach back past the 8 of "booted" and its line
        // break.
        QCOMPARE(client.exchange(typed, received.right(12)), received);
    }

    void refusesMalformedSwitches_data() {
        // Each row breaks one rule: a time or count that is no number, a count of 0 where the
        // first command is 1, no command before the colon, no "=" with a text, a moment other than
        // "after" or "at", a negative pause.
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("stay away") << QStringList{QStringLiteral("--stay-away"), QStringLiteral("soon")};
        QTest::newRow("garble count") << QStringList{QStringLiteral("--garble"), QStringLiteral("id:0")};
        QTest::newRow("mute without command") << QStringList{QStringLiteral("--mute"), QStringLiteral(":2")};
        QTest::newRow("say without text") << QStringList{QStringLiteral("--say"), QStringLiteral("after:id")};
        QTest::newRow("say when") << QStringList{QStringLiteral("--say"), QStringLiteral("before:id=x")};
        QTest::newRow("split prompt") << QStringList{QStringLiteral("--split-prompt"), QStringLiteral("-1")};
        QTest::newRow("ignored ids") << QStringList{QStringLiteral("--ignore-ids"), QStringLiteral("some")};
    }

    void refusesMalformedSwitches() {
        QFETCH(QStringList, switches);
        Simulator simulator;
        simulator.start(QStringList{QStringLiteral("--link"), simulator.linkPath()} + switches);
        // A switch taken as valid would leave the simulator serving, and this wait would run out.
        QVERIFY(simulator.process.waitForFinished(patience));
        // Code 2 stands for arguments it cannot use; a link path that is already taken ends with 1
        // instead, as leavesAFileAtThePathAlone expects.
        QCOMPARE(simulator.process.exitCode(), 2);
        QCOMPARE(simulator.output, QByteArray());
        QVERIFY(!QFileInfo::exists(simulator.linkPath()));
    }

    void stopsCleanlyAndRemovesItsLink_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void stopsCleanlyAndRemovesItsLink() {
        QFETCH(int, signal);
        Simulator simulator;
        startServing(simulator);
        QVERIFY(!QTest::currentTestFailed());
        ::kill(static_cast<pid_t>(simulator.process.processId()), signal);
        QVERIFY(simulator.process.waitForFinished(patience));
        // Qt reports CrashExit for a process that a signal ended, so this holds only if the
        // simulator caught the signal and left by itself.
        QCOMPARE(simulator.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(simulator.process.exitCode(), 0);
        // Both checks are needed: exists() follows a link and is false for one whose terminal is
        // gone, while isSymLink() still sees it.
        QVERIFY(!QFileInfo(simulator.linkPath()).isSymLink());
        QVERIFY(!QFileInfo::exists(simulator.linkPath()));
    }

    void leavesAFileAtThePathAlone() {
        Simulator simulator;
        QFile occupant(simulator.linkPath());
        QVERIFY(occupant.open(QIODevice::WriteOnly));
        occupant.write("keep me");
        // Closing writes the text out before the simulator starts and finds the file.
        occupant.close();
        simulator.start();
        QVERIFY(simulator.process.waitForFinished(patience));
        QCOMPARE(simulator.process.exitCode(), 1);
        QCOMPARE(simulator.output, QByteArray());
        QFile check(simulator.linkPath());
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("keep me"));
    }

    void refusesToRunWithoutALink() {
        Simulator simulator;
        // An empty list leaves out "--link" as well, which is an error in the arguments and not a
        // default to fall back on.
        simulator.start({});
        QVERIFY(simulator.process.waitForFinished(patience));
        QCOMPARE(simulator.process.exitCode(), 2);
        QCOMPARE(simulator.output, QByteArray());
    }
};

QTEST_GUILESS_MAIN(QuorvaneSimTest)
#include "QuorvaneSimTest.moc"
