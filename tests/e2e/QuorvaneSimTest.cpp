#include "SimulatorProcess.h"
#include "TerminalClient.h"
#include "TestFirmwareImage.h"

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

const QByteArray identityLine = "QUORVANE id=E66038B713578C2A fw=0.0.9";

} // namespace

class QuorvaneSimTest : public QObject {
    Q_OBJECT

    static void startServing(Simulator& simulator) {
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
            QCOMPARE(client.exchange("set brightness 3"),
                     framed("set brightness 3", "set brightness = 3 ('save' to persist)"));
        }
        // The next open must be a start-up of its own, so wait until the simulator saw the close.
        QTRY_VERIFY_WITH_TIMEOUT(simulator.notes.contains("client disconnected"), patience);
        Client again(simulator.linkPath());
        QVERIFY(again.isOpen());
        QCOMPARE(again.exchange("get averaging"),
                 framed("get averaging", "mic averaging: 8 windows (~0.8 s), range 1..64"));
        QCOMPARE(again.exchange("get brightness"), framed("get brightness", "brightness: 16 (0..31)"));
    }

    void firmwareInstallDropsTheLinkAndServesAgain() {
        Simulator simulator;
        startServing(simulator);
        QVERIFY(!QTest::currentTestFailed());
        const auto image = TestFirmwareImage::make(QStringLiteral("1.2.3"), 2, 2500);
        {
            Client client(simulator.linkPath());
            QVERIFY(client.isOpen());
            const QByteArray begin = image.beginCommand().toLatin1();
            QCOMPARE(client.exchange(begin), framed(begin, "fw ready: size=2500 chunk=1024"));
            const QList<QByteArray> accepted{"fw ok: 1024/2500", "fw ok: 2048/2500", "fw ok: 2500/2500"};
            const auto data = image.dataCommands();
            QCOMPARE(data.size(), accepted.size());
            for (qsizetype index = 0; index < data.size(); ++index) {
                // No echo while the transfer is open.
                QCOMPARE(client.exchange(data[index].toLatin1()),
                         QByteArray("\r\n" + accepted[index] + "\r\n> "));
            }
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
        QCOMPARE(simulator.output, simulator.readyLine());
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
        QCOMPARE(simulator.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(simulator.process.exitCode(), 0);
        QVERIFY(!QFileInfo(simulator.linkPath()).isSymLink());
        QVERIFY(!QFileInfo::exists(simulator.linkPath()));
    }

    void leavesAFileAtThePathAlone() {
        Simulator simulator;
        QFile occupant(simulator.linkPath());
        QVERIFY(occupant.open(QIODevice::WriteOnly));
        occupant.write("keep me");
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
        simulator.start({});
        QVERIFY(simulator.process.waitForFinished(patience));
        QCOMPARE(simulator.process.exitCode(), 2);
        QCOMPARE(simulator.output, QByteArray());
    }
};

QTEST_GUILESS_MAIN(QuorvaneSimTest)
#include "QuorvaneSimTest.moc"
