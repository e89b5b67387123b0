// The program's window, read by a screen reader over AT-SPI, while the indicator's cable is pulled
// at each step of the automatic firmware update: the window must survive every one of them.
#include "DesktopWindow.h"
#include "DeviceStore.h"
#include "PrivateSessionBus.h"
#include "SimulatorProcess.h"
#include "Style.h"
#include "TaskOutcome.h"
#include "WindowSession.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

#include <sys/prctl.h>

using namespace quorvane;
using Simulator = quorvane::testing::SimulatorProcess;

namespace {

constexpr int patience = 30000;     // ms
constexpr int wholeUpdate = 180000; // ms; an upload, a restart, and a reconnection or two
const auto applicationName = QStringLiteral("QuorvaneUnpluggedScreenReader");

// The AT-SPI client of tests/support, reading the window without pause.
class ScreenReader {
public:
    ScreenReader() {
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { output += process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { notes += process.readAllStandardError(); });
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }
    ~ScreenReader() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(patience);
        }
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    void start() {
        process.start(QStringLiteral(QUORVANE_PYTHON),
                      {QStringLiteral(QUORVANE_ATSPI_WALKER), applicationName});
    }
    bool foundWindow() const { return output.contains("found\n"); }
    // Whole walks of the window so far.
    int walks() const {
        static const QRegularExpression line(QStringLiteral("walks (\\d+)\n"));
        int last = 0;
        for (auto match = line.globalMatch(QString::fromUtf8(output)); match.hasNext();) {
            last = match.next().captured(1).toInt();
        }
        return last;
    }

    QProcess process;
    QByteArray output;
    QByteArray notes;
};

// Runs the event loop until `condition` holds or `timeout` ms pass; true when it holds. Unlike
// QTRY_*, which sleeps between its looks, the loop answers every request of the reader at once, as
// the program's own loop does.
bool runUntil(const std::function<bool()>& condition, int timeout) {
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    look.start();
    if (!condition()) {
        loop.exec();
    }
    return condition();
}

} // namespace

class UpdateUnpluggedScreenReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Brindlex-test"));
        QSettings().clear();
        registerFonts();
        QVERIFY2(QFileInfo(QStringLiteral(QUORVANE_PYTHON)).isExecutable(), QUORVANE_PYTHON);
    }

    void cleanupTestCase() { QSettings().clear(); }

    void survivesTheCableCutWhileAScreenReaderReads_data() {
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("restarts");
        // The simulator's --unplug: before it sees a command, or once its reply went out.
        QTest::newRow("in the middle of the upload") << QStringLiteral("on:fw data:60") << false;
        QTest::newRow("after the last chunk") << QStringLiteral("after:fw data:189") << false;
        QTest::newRow("after fw end") << QStringLiteral("after:fw end") << true;
        QTest::newRow("on fw install") << QStringLiteral("on:fw install") << true;
        QTest::newRow("reading the settings after the restart") << QStringLiteral("on:get config:2") << true;
    }

    void survivesTheCableCutWhileAScreenReaderReads() {
        QFETCH(QString, cut);
        QFETCH(bool, restarts);

        Simulator simulator;
        simulator.start({QStringLiteral("--link"), simulator.linkPath(), QStringLiteral("--settings"),
                         simulator.settingsPath(), QStringLiteral("--unplug"), cut});
        QTRY_VERIFY_WITH_TIMEOUT(simulator.isServing(), patience);

        QTemporaryDir folder;
        QSettings geometry(folder.filePath(QStringLiteral("geometry.ini")), QSettings::IniFormat);
        host::WindowSession session(geometry, host::desktopWindowParts(host::CommandLine{}, nullptr));
        auto& window = session.window();
        host::addPanels(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        ScreenReader reader;
        reader.start();
        QVERIFY2(runUntil([&] { return reader.walks() >= 1; }, patience), reader.notes.constData());
        QVERIFY(QAccessible::isActive());

        auto& store = window.store();
        const auto connected = testing::outcomeOf(store.connect(simulator.linkPath()));
        QVERIFY(runUntil([&] { return store.updateBlocking(); }, patience));
        QVERIFY2(runUntil([&] { return simulator.notes.contains("unplugged"); }, wholeUpdate),
                 simulator.notes.constData());
        QVERIFY(runUntil([&] { return !store.updateBlocking() && !store.busy(); }, wholeUpdate));
        if (restarts) {
            // The image was accepted before the cable went: the indicator comes back running it.
            QTRY_VERIFY_WITH_TIMEOUT(store.firmware().has_value(), patience);
            QCOMPARE(store.firmware()->running.version, QStringLiteral("1.0.1"));
            QCOMPARE(store.updateFailure(), std::nullopt);
        } else {
            QVERIFY(store.updateFailure().has_value());
            QCOMPARE(store.updateFailure()->reason, QStringLiteral("disconnected"));
        }

        // The reader went on reading the window after the update ended.
        const int walked = reader.walks();
        QVERIFY2(runUntil([&] { return reader.walks() >= walked + 2; }, patience), reader.notes.constData());
        QCOMPARE(reader.process.state(), QProcess::Running);
        QVERIFY(window.close());
    }
};

int main(int argc, char* argv[]) {
    // The bus comes first: Qt's accessibility bridge connects to it when the application starts,
    // and reports to readers whether or not one announced itself yet.
    const testing::PrivateSessionBus bus;
    if (bus.address().isEmpty()) {
        qFatal("cannot start a private D-Bus session bus (dbus-daemon)");
    }
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(applicationName);
    UpdateUnpluggedScreenReaderTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "UpdateUnpluggedScreenReaderDisplayTest.moc"
