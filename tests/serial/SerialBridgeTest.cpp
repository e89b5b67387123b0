/*
 * Drives the serial bridge, and in one test its worker directly, against pseudo terminals whose
 * far end the test reads and writes. Commands are started through `outcomeOf` and run in call
 * order, with a separate thread for the port, while received text and the loss of a port come back
 * on the main thread through the callbacks that `Bench` registers. The `QTRY` macros turn the main
 * event loop while they wait, which lets those reports be delivered. A loss is reported once and
 * leaves the path registered until a close or another opening; closing on purpose is not reported.
 */
#include "serial/SerialBridge.h"
#include "serial/SerialPortWorker.h"

#include "support/OrdinaryUserAccess.h"
#include "support/PseudoTerminal.h"
#include "support/TaskOutcome.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::OrdinaryUserAccess;
using quorvane::testing::outcomeOf;
using quorvane::testing::PseudoTerminal;

namespace {

constexpr int patience = 10000; // ms; generous, since nothing here waits on purpose

// Waits for the device side's last handle to be closed, which the controller sees as `POLLHUP`.
// That flag is reported without being asked for. Unread data also wakes `poll`, and then the
// answer is false unless the hang-up is there too, so call this on a terminal with nothing left to
// read.
bool hungUp(const PseudoTerminal& terminal) {
    pollfd watched{terminal.controllerFd(), POLLIN, 0};
    return ::poll(&watched, 1, patience) > 0 && (watched.revents & POLLHUP) != 0;
}

// How a port is kept from the bridge.
enum class Refusal { ModeForbids, HeldExclusively, OpenElsewhere, Missing };

// `st_rdev` is the device a node stands for, while `st_dev` would name the file system holding it.
// A path that cannot be examined gives the zero number, so ask while the node still exists.
dev_t deviceNumberOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_rdev : dev_t{};
}

// How many handles this process holds on `device`, also once its node is gone.
int handlesOn(dev_t device) {
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // `QDir::System` is needed to have links to devices listed; without it the terminal handles
    // would be left out.
    for (const QString& name :
         descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat status {};
        // `stat` follows the /proc link to the open file itself, so a handle is counted even after
        // its path has been removed.
        if (::stat(QFile::encodeName(descriptors.filePath(name)).constData(), &status) == 0 &&
            S_ISCHR(status.st_mode) && status.st_rdev == device) {
            ++count;
        }
    }
    return count;
}

// The bridge, with everything it reported.
struct Bench {
    SerialBridge bridge;
    QStringList data;
    QStringList closed;
    bool allOnTheMainThread = true;

    // The callbacks capture `this`, so a bench must stay at the address where it was built;
    // `emplace` and `make_unique` below construct it in place.
    Bench() {
        bridge.onData([this](const QString& text) {
            // Once false this stays false, so one report on a wrong thread is enough to be noticed
            // at the end.
            allOnTheMainThread =
                allOnTheMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            data.append(text);
        });
        bridge.onClosed([this](const QString& reason) {
            allOnTheMainThread =
                allOnTheMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            closed.append(reason);
        });
    }
};

} // namespace

// Opens `path` on `bench` and fails the test unless that worked.
#define OPEN(bench, path)                                                                                    \
    do {                                                                                                     \
        const auto opening = outcomeOf((bench).bridge.openPort((path), std::nullopt));                       \
        QTRY_VERIFY_WITH_TIMEOUT(opening->done, patience);                                                   \
        QVERIFY2(opening->succeeded(), opening->describe());                                                 \
    } while (false)

// A macro because a failed check returns from the enclosing function, which has to be the test
// itself. The question is queued behind earlier commands, so its answer also shows that those have
// finished.
#define EXPECT_OPEN_PATH(bench, expected)                                                                    \
    do {                                                                                                     \
        const auto asking = outcomeOf((bench).bridge.isPortOpen());                                          \
        QTRY_VERIFY_WITH_TIMEOUT(asking->done, patience);                                                    \
        QVERIFY2(asking->succeeded(), asking->describe());                                                   \
        QCOMPARE(*asking->value, (expected));                                                                \
    } while (false)

class SerialBridgeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensAtTheAskedSpeedWithPlainLineSettings_data() {
        QTest::addColumn<std::optional<quint32>>("baud");
        QTest::addColumn<speed_t>("speed");
        // Without a speed the bridge falls back to 115200 baud.
        QTest::newRow("none given") << std::optional<quint32>() << speed_t(B115200);
        QTest::newRow("9600") << std::optional<quint32>(9600) << speed_t(B9600);
    }

    void opensAtTheAskedSpeedWithPlainLineSettings() {
        QFETCH(std::optional<quint32>, baud);
        QFETCH(speed_t, speed);
        // Declared before the bench, so the port is closed before the terminal goes away.
        PseudoTerminal terminal;
        Bench bench;

        const auto opened = outcomeOf(bench.bridge.openPort(terminal.devicePath(), baud));
        QTRY_VERIFY_WITH_TIMEOUT(opened->done, patience);
        QVERIFY2(opened->succeeded(), opened->describe());
        QCOMPARE(*opened->value, terminal.devicePath());
        EXPECT_OPEN_PATH(bench, std::optional<QString>(terminal.devicePath()));

        // The controller side reports the device side's line settings.
        termios line{};
        QCOMPARE(::tcgetattr(terminal.controllerFd(), &line), 0);
        QCOMPARE(cfgetospeed(&line), speed);
        QCOMPARE(cfgetispeed(&line), speed);
        // Masking with `CSIZE` isolates the character size: eight data bits. The next two checks
        // rule out parity, a second stop bit and hardware or software flow control; with the last,
        // XON and XOFF bytes would be taken out of the data.
        QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QCOMPARE(line.c_iflag & (IXON | IXOFF), tcflag_t(0));
    }

    void writesGoOutAsUtf8_data() {
        QTest::addColumn<QString>("text");
        QString longLine;
        // 199 letters and a newline make 200 bytes, and the running alphabet would show a lost or
        // swapped piece.
        for (int index = 0; index < 199; ++index) {
            longLine += QChar(u'a' + index % 26);
        }
        longLine += u'\n';
        QTest::newRow("200 bytes") << longLine;
        QTest::newRow("non-ascii") << QStringLiteral(
            "set colorOk #00FF7F \u2014 d\u00e9j\u00e0 \U0001F3B5\n");
    }

    void writesGoOutAsUtf8() {
        QFETCH(QString, text);
        PseudoTerminal terminal;
        Bench bench;
        OPEN(bench, terminal.devicePath());

        const auto written = outcomeOf(bench.bridge.writePort(text));
        const QByteArray expected = text.toUtf8();
        // The size counts UTF-8 bytes, not characters: the dash alone takes three.
        QCOMPARE(terminal.readExactly(expected.size(), std::chrono::milliseconds(patience)), expected);
        QTRY_VERIFY_WITH_TIMEOUT(written->done, patience);
        QVERIFY2(written->succeeded(), written->describe());
    }

    void emptyWriteSendsNothing() {
        PseudoTerminal terminal;
        Bench bench;
        OPEN(bench, terminal.devicePath());

        const auto empty = outcomeOf(bench.bridge.writePort(QString()));
        // The marker is what makes silence testable: the first three bytes to arrive have to be
        // its own, so the empty write put nothing ahead of them.
        const auto marker = outcomeOf(bench.bridge.writePort(QStringLiteral("id\n")));

        QCOMPARE(terminal.readExactly(3, std::chrono::milliseconds(patience)), QByteArray("id\n"));
        QTRY_VERIFY_WITH_TIMEOUT(empty->done && marker->done, patience);
        QVERIFY2(empty->succeeded(), empty->describe());
    }

    void receivedBytesArriveAsText_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("textAfterEachPiece");
        QTest::newRow("a reply") << QList<QByteArray>{"id\r\nQuorvane QV-1\r\n> "}
                                 << QStringList{"id\r\nQuorvane QV-1\r\n> "};
        // 0xC3 opens a two-byte character, so the first piece yields just `a`; 0xA9 then completes
        // it as U+00E9.
        QTest::newRow("two-byte character split across reads")
            << QList<QByteArray>{"a\xC3", "\xA9t\xC3\xA9"} << QStringList{"a", "a\u00e9t\u00e9"};
        // Two of the four bytes are held back until 0x8E 0xB5 complete U+1F3B5.
        QTest::newRow("four-byte character split across reads")
            << QList<QByteArray>{"x\xF0\x9F", "\x8E\xB5"} << QStringList{"x", "x\U0001F3B5"};
        // 0xFF can never occur in UTF-8, and 0xC3 needs a continuation byte where `(` stands. Each
        // becomes one U+FFFD, and the `(` itself survives.
        QTest::newRow("ill-formed bytes")
            << QList<QByteArray>{"x\xFFy\xC3("} << QStringList{"x\uFFFDy\uFFFD("};
        QTest::newRow("byte-order mark passes")
            << QList<QByteArray>{"\xEF\xBB\xBFok"} << QStringList{QChar(0xFEFF) + QStringLiteral("ok")};
        // With chunks limited to 2048 characters, 5000 arrive as at least three reports.
        QTest::newRow("more than one chunk")
            << QList<QByteArray>{QByteArray(5000, 'q')} << QStringList{QString(5000, u'q')};
    }

    void receivedBytesArriveAsText() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, textAfterEachPiece);
        PseudoTerminal terminal;
        Bench bench;
        OPEN(bench, terminal.devicePath());

        for (qsizetype index = 0; index < pieces.size(); ++index) {
            terminal.write(pieces[index]);
            // Waiting for the text so far before writing the next piece keeps the pieces in
            // separate reads; written back to back, they could be read as one.
            QTRY_COMPARE_WITH_TIMEOUT(bench.data.join(QString()), textAfterEachPiece[index], patience);
        }
        for (const QString& chunk : bench.data) {
            // Bytes that complete no character must not cause an empty report.
            QVERIFY(!chunk.isEmpty());
            QVERIFY(chunk.size() <= 2048);
        }
        QVERIFY(bench.allOnTheMainThread);
        QVERIFY(bench.closed.isEmpty());
    }

    void silenceProducesNoEvent() {
        PseudoTerminal terminal;
        Bench bench;
        OPEN(bench, terminal.devicePath());

        // Opening sends nothing, and a quiet line reports nothing.
        QCOMPARE(terminal.read(300ms), QByteArray());
        terminal.write("> ");
        // Comparing the whole list also catches an empty report made during the silence.
        QTRY_COMPARE_WITH_TIMEOUT(bench.data, QStringList{"> "}, patience);
        QVERIFY(bench.closed.isEmpty());
    }

    void openingAMissingPathLeavesNothingOpen_data() {
        QTest::addColumn<bool>("openBefore");
        QTest::newRow("nothing open before") << false;
        QTest::newRow("a port open before") << true;
    }

    void openingAMissingPathLeavesNothingOpen() {
        QFETCH(bool, openBefore);
        PseudoTerminal terminal;
        // The terminal's own device handle is given up, leaving the bridge's as the last one;
        // otherwise its closing would cause no hang-up.
        terminal.releaseDevice();
        Bench bench;
        if (openBefore) {
            OPEN(bench, terminal.devicePath());
        }

        const QString missing = QStringLiteral("/dev/quorvane-missing-port");
        const auto opened = outcomeOf(bench.bridge.openPort(missing, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(opened->done, patience);
        QVERIFY(opened->failure);
        QVERIFY2(opened->failure->startsWith(QStringLiteral("cannot open ") + missing + QStringLiteral(": ")),
                 opened->describe());
        // The text must be longer than prefix and path together, so a reason has to follow the
        // colon.
        QVERIFY2(opened->failure->size() > QStringLiteral("cannot open : ").size() + missing.size(),
                 "the system's reason is missing");

        EXPECT_OPEN_PATH(bench, std::optional<QString>());
        // The earlier port is closed even though the new one could not be opened, and its loss is
        // not reported.
        if (openBefore) {
            QVERIFY(hungUp(terminal));
        }
        QVERIFY(bench.closed.isEmpty());
    }

    // Only a port that this user may not open is marked so: Qt files a port that another program
    // holds under the same error, and no access rights would help there.
    void aRefusedOpeningSaysWhetherPermissionIsMissing_data() {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<int>("reason"); // the errno the system gives; 0: Qt's own text
        QTest::addColumn<ErrorKind>("kind");
        QTest::newRow("mode forbids opening")
            << Refusal::ModeForbids << EACCES << ErrorKind::PortAccessDenied;
        QTest::newRow("held exclusively") << Refusal::HeldExclusively << EBUSY << ErrorKind::Other;
        QTest::newRow("open in another program") << Refusal::OpenElsewhere << 0 << ErrorKind::Other;
        QTest::newRow("missing") << Refusal::Missing << ENOENT << ErrorKind::Other;
    }

    void aRefusedOpeningSaysWhetherPermissionIsMissing() {
        QFETCH(Refusal, refusal);
        QFETCH(int, reason);
        QFETCH(ErrorKind, kind);
        PseudoTerminal terminal;
        terminal.releaseDevice();
        QString path = terminal.devicePath();
        const QByteArray encodedPath = QFile::encodeName(path);
        int holder = -1;
        // A failed check returns early, so the descriptor is closed by a guard and not at the end
        // of the test. It captures by reference, because `holder` is set later.
        const auto releaseHolder = qScopeGuard([&holder] {
            if (holder >= 0) {
                ::close(holder);
            }
        });
        std::optional<Bench> elsewhere;
        switch (refusal) {
        case Refusal::ModeForbids:
            QCOMPARE(::chmod(encodedPath.constData(), 0), 0);
            break;
        case Refusal::HeldExclusively:
            holder = ::open(encodedPath.constData(), O_RDWR | O_NOCTTY);
            QVERIFY(holder >= 0);
            // After `TIOCEXCL` further openings of the terminal fail with `EBUSY`, although its
            // mode would allow them.
            QCOMPARE(::ioctl(holder, TIOCEXCL), 0);
            break;
        case Refusal::OpenElsewhere:
            // A second bridge in this process plays the other program. It is declared before
            // `bench`, so it holds the port until after the attempt.
            elsewhere.emplace();
            OPEN(*elsewhere, path);
            break;
        case Refusal::Missing:
            path = QStringLiteral("/dev/quorvane-missing-port");
            break;
        }

        // The bridge's thread starts held to the modes, as it would for an ordinary user.
        const OrdinaryUserAccess ordinaryUser;
        Bench bench;
        const auto opened = outcomeOf(bench.bridge.openPort(path, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(opened->done, patience);
        QVERIFY(opened->failure);
        const QString start = QStringLiteral("cannot open ") + path + QStringLiteral(": ");
        QVERIFY2(opened->failure->startsWith(start), opened->describe());
        if (reason != 0) {
            QCOMPARE(*opened->failure, start + qt_error_string(reason));
        }
        QCOMPARE(opened->failureKind, kind);
        EXPECT_OPEN_PATH(bench, std::optional<QString>());
    }

    void openingAnotherPortClosesTheFirstQuietly() {
        PseudoTerminal first;
        first.releaseDevice();
        PseudoTerminal second;
        Bench bench;
        OPEN(bench, first.devicePath());
        OPEN(bench, second.devicePath());

        // Opening a second port lets go of the first; this counts as a wanted close, so `closed`
        // stays empty below.
        QVERIFY(hungUp(first));
        EXPECT_OPEN_PATH(bench, std::optional<QString>(second.devicePath()));
        const auto written = outcomeOf(bench.bridge.writePort(QStringLiteral("id\n")));
        QCOMPARE(second.readExactly(3, std::chrono::milliseconds(patience)), QByteArray("id\n"));
        QTRY_VERIFY_WITH_TIMEOUT(written->done, patience);
        QVERIFY(bench.closed.isEmpty());
    }

    // Closing is a success with or without an open port, so callers need not ask first.
    void closingWithNothingOpenIsFine() {
        Bench bench;
        const auto closed = outcomeOf(bench.bridge.closePort());
        QTRY_VERIFY_WITH_TIMEOUT(closed->done, patience);
        QVERIFY2(closed->succeeded(), closed->describe());
        EXPECT_OPEN_PATH(bench, std::optional<QString>());
    }

    void writingWithNothingOpenFails_data() {
        QTest::addColumn<bool>("openedAndClosed");
        QTest::newRow("never opened") << false;
        QTest::newRow("opened and closed") << true;
    }

    void writingWithNothingOpenFails() {
        QFETCH(bool, openedAndClosed);
        PseudoTerminal terminal;
        Bench bench;
        if (openedAndClosed) {
            OPEN(bench, terminal.devicePath());
            // Not awaited, so the write below is asked for while the close may still be under way.
            [[maybe_unused]] const auto closing = outcomeOf(bench.bridge.closePort());
        }
        // Queued behind the close: the commands run in call order.
        const auto written = outcomeOf(bench.bridge.writePort(QStringLiteral("id\n")));
        QTRY_VERIFY_WITH_TIMEOUT(written->done, patience);
        // The fixed text separates this case from a port that is registered but lost, where a
        // write says `write failed: ` or `flush failed: `.
        QCOMPARE(written->failure, std::optional<QString>(QStringLiteral("no port is open")));
    }

    void commandsRunInCallOrder() {
        PseudoTerminal terminal;
        Bench bench;
        // Neither is awaited before the next call.
        const auto opened = outcomeOf(bench.bridge.openPort(terminal.devicePath(), std::nullopt));
        const auto written = outcomeOf(bench.bridge.writePort(QStringLiteral("battery\n")));

        QCOMPARE(terminal.readExactly(8, std::chrono::milliseconds(patience)), QByteArray("battery\n"));
        QTRY_VERIFY_WITH_TIMEOUT(opened->done && written->done, patience);
        QVERIFY2(written->succeeded(), written->describe());
    }

    // While no command is queued, a write goes out from the asking thread and is done when asked,
    // with no round through the port's thread: an upload writes hundreds of lines, each after the
    // reply to the one before.
    void aWriteToAnIdleBridgeIsDoneAtOnce() {
        PseudoTerminal terminal;
        Bench bench;
        OPEN(bench, terminal.devicePath());

        const auto written = outcomeOf(bench.bridge.writePort(QStringLiteral("fw end\n")));
        // Checked with no `QTRY` around it: the event loop does not turn between the call and this
        // line, so the write must already have finished.
        QVERIFY2(written->succeeded(), written->describe());
        QCOMPARE(terminal.readExactly(7, std::chrono::milliseconds(patience)), QByteArray("fw end\n"));
    }

    void hangingUpReportsOnceAndKeepsThePortRegistered() {
        PseudoTerminal terminal;
        terminal.releaseDevice();
        Bench bench;
        const QString path = terminal.devicePath();
        OPEN(bench, path);
        // Taken before the hang-up, after which the path may no longer lead to a device.
        const dev_t device = deviceNumberOf(path);
        // One handle, the bridge's own, since `releaseDevice` dropped the terminal's; this is the
        // baseline for the zero expected later.
        QCOMPARE(handlesOn(device), 1);

        terminal.hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(bench.closed.size(), 1, patience);
        // The reason is the error of the read that failed, not whatever the system noted last.
        QCOMPARE(bench.closed.first(), path + QStringLiteral(" disconnected: ") + qt_error_string(EIO));
        QVERIFY(bench.allOnTheMainThread);
        // A port that is gone is let go of at once, rather than watched in vain until it is closed.
        QTRY_COMPARE_WITH_TIMEOUT(handlesOn(device), 0, patience);

        EXPECT_OPEN_PATH(bench, std::optional<QString>(path));
        // The path is still registered, so the write is tried and fails on the dead port, not with
        // `no port is open`.
        const auto written = outcomeOf(bench.bridge.writePort(QStringLiteral("id\n")));
        QTRY_VERIFY_WITH_TIMEOUT(written->done, patience);
        QVERIFY(written->failure);
        QVERIFY2(written->failure->startsWith(QStringLiteral("write failed: ")) ||
                     written->failure->startsWith(QStringLiteral("flush failed: ")),
                 written->describe());
        // Everything the dead port caused has been delivered by the time a later command answers.
        EXPECT_OPEN_PATH(bench, std::optional<QString>(path));
        QCOMPARE(bench.closed.size(), 1);

        // An explicit close is what clears the registered path, and it adds no second report.
        const auto closed = outcomeOf(bench.bridge.closePort());
        QTRY_VERIFY_WITH_TIMEOUT(closed->done, patience);
        EXPECT_OPEN_PATH(bench, std::optional<QString>());
        QCOMPARE(bench.closed.size(), 1);
    }

    // The far end may go between a read and the next write; the write that finds it gone ends
    // the link as a read would, or the failure reads as a refusal of the device that is not there.
    void aWriteThatFindsThePortHungUpReportsTheLoss() {
        PseudoTerminal terminal;
        terminal.releaseDevice();
        // Driven on this thread without its event loop, so no read can notice the hang-up first.
        SerialPortWorker worker{QStringList()};
        QSignalSpy lost(&worker, &SerialPortWorker::portLost);
        const QString path = terminal.devicePath();
        QCOMPARE(worker.open(path, 115200).path, path);

        terminal.hangUp();
        // The worker signals the loss before its exception reaches the caller, so the spy holds it
        // without any waiting.
        QVERIFY_THROWS_EXCEPTION(Error, worker.write("id\n"));
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first().first().toString(),
                 path + QStringLiteral(" disconnected: ") + qt_error_string(EIO));

        // Reported once, however often it is written to since.
        QVERIFY_THROWS_EXCEPTION(Error, worker.write("id\n"));
        QCOMPARE(lost.size(), 1);
        // Finding the loss does not unregister the path; that is left to a close.
        QCOMPARE(worker.openPath(), std::optional<QString>(path));
    }

    // Writes going out at once from this thread race the port's thread noticing that the device
    // is gone: each goes out or fails as a write, whichever thread saw the loss first, and the
    // loss is reported once.
    void writesRacingAHangUpFailAsWrites() {
        PseudoTerminal terminal;
        terminal.releaseDevice();
        Bench bench;
        const QString path = terminal.devicePath();
        OPEN(bench, path);

        std::vector<std::shared_ptr<quorvane::testing::TaskOutcome<void>>> writes;
        // The hang-up comes after writes 0 to 99, leaving 300 that race the port's thread. The
        // first must succeed and the last must fail; for those between either result is allowed,
        // provided a failure reads as a write failure.
        for (int index = 0; index < 400; ++index) {
            if (index == 100) {
                terminal.hangUp();
            }
            writes.push_back(outcomeOf(bench.bridge.writePort(QStringLiteral("id\n"))));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(writes.begin(), writes.end(), [](const auto& write) { return write->done; }),
            patience);
        QVERIFY2(writes.front()->succeeded(), writes.front()->describe());
        for (const auto& write : writes) {
            QVERIFY2(write->succeeded() || write->failure->startsWith(QStringLiteral("write failed: ")) ||
                         write->failure->startsWith(QStringLiteral("flush failed: ")),
                     write->describe());
        }
        QVERIFY(writes.back()->failure);
        QTRY_COMPARE_WITH_TIMEOUT(bench.closed.size(), 1, patience);
        QCOMPARE(bench.closed.first(), path + QStringLiteral(" disconnected: ") + qt_error_string(EIO));
        // Asking again also lets a second report arrive before the count is repeated.
        EXPECT_OPEN_PATH(bench, std::optional<QString>(path));
        QCOMPARE(bench.closed.size(), 1);
    }

    void closingThenReopeningTheSamePathWorks() {
        PseudoTerminal terminal;
        Bench bench;
        OPEN(bench, terminal.devicePath());
        const auto closed = outcomeOf(bench.bridge.closePort());
        QTRY_VERIFY_WITH_TIMEOUT(closed->done, patience);

        // The old handle may linger for a moment on some systems; a retry within the wait is fine.
        std::shared_ptr<quorvane::testing::TaskOutcome<QString>> reopening;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The lambda runs at each poll of the macro. It starts an attempt if there is none
                // or the last one failed, and leaves a running one alone, so attempts never
                // overlap.
                if (!reopening || (reopening->done && reopening->failure)) {
                    reopening = outcomeOf(bench.bridge.openPort(terminal.devicePath(), std::nullopt));
                }
                return reopening->succeeded();
            }(),
            patience);

        terminal.write("ok\r\n> ");
        QTRY_COMPARE_WITH_TIMEOUT(bench.data.join(QString()), QStringLiteral("ok\r\n> "), patience);
        QVERIFY(bench.closed.isEmpty());
    }

    void aPortThatTakesNothingFailsTheWriteAndStaysOpen() {
        PseudoTerminal terminal;
        Bench bench;
        const QString path = terminal.devicePath();
        OPEN(bench, path);

        // Far more than the terminal holds while nobody reads the other end.
        const auto flood = outcomeOf(bench.bridge.writePort(QString(4 * 1024 * 1024, u'x')));
        // The write has to give up by itself within the wait, since nobody reads meanwhile to make
        // room.
        QTRY_VERIFY_WITH_TIMEOUT(flood->done, patience);
        QVERIFY(flood->failure);
        QVERIFY2(flood->failure->startsWith(QStringLiteral("write failed: ")), flood->describe());
        // A stalled port is not a lost one: the path stays registered and `closed` stays empty.
        EXPECT_OPEN_PATH(bench, std::optional<QString>(path));

        // What the port did not take is dropped, so the next command goes out on its own.
        while (!terminal.read(500ms).isEmpty()) {
        }
        const auto next = outcomeOf(bench.bridge.writePort(QStringLiteral("id\n")));
        // A leftover `x` from the flood would stand ahead of `id` here.
        QCOMPARE(terminal.readExactly(3, std::chrono::milliseconds(patience)), QByteArray("id\n"));
        QTRY_VERIFY_WITH_TIMEOUT(next->done, patience);
        QVERIFY2(next->succeeded(), next->describe());
        QVERIFY(bench.closed.isEmpty());
    }

    void listingWorksWhileAPortIsOpen() {
        PseudoTerminal terminal;
        Bench bench;
        OPEN(bench, terminal.devicePath());
        const auto listed = outcomeOf(bench.bridge.listPorts());
        QTRY_VERIFY_WITH_TIMEOUT(listed->done, patience);
        QVERIFY2(listed->succeeded(), listed->describe());
        // What is plugged into the machine varies and may be nothing, so the checks are rules that
        // hold for any record.
        for (const auto& record : *listed->value) {
            QVERIFY(!record.path.isEmpty());
            // A port without a vendor id compares unequal to 0x2E8A, so it must not be marked
            // likely.
            QCOMPARE(record.likelyQuorvane, record.vid == std::optional<quint16>(0x2E8A));
        }
    }

    void destroyingTheBridgeFinishesWhatWasAsked() {
        PseudoTerminal terminal;
        auto bench = std::make_unique<Bench>();
        OPEN(*bench, terminal.devicePath());

        const auto written = outcomeOf(bench->bridge.writePort(QStringLiteral("led auto\n")));
        const auto closed = outcomeOf(bench->bridge.closePort());
        // Destroys the bridge with both commands possibly unfinished; it has to complete them
        // first. The outcomes are held here and stay valid after the bench is gone.
        bench.reset();

        QTRY_VERIFY_WITH_TIMEOUT(written->done && closed->done, patience);
        QVERIFY2(written->succeeded(), written->describe());
        QVERIFY2(closed->succeeded(), closed->describe());
        // The bytes are read last, which shows that closing did not discard what had been written.
        QCOMPARE(terminal.readExactly(9, std::chrono::milliseconds(patience)), QByteArray("led auto\n"));
    }
};

QTEST_GUILESS_MAIN(SerialBridgeTest)
#include "SerialBridgeTest.moc"
