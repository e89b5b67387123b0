// The program's window through the automatic firmware update while quorvane-sim misbehaves as real
// hardware does: the cable pulled at each step, a restart that takes long or never ends, an image
// that does not take, and replies that are garbled, missing, split or joined by lines nobody asked
// for. The window must stay responsive, end its overlay, say what happened, and get the indicator
// to a confirmed 1.0.1 or offer an honest retry, while the indicator always keeps an image it can
// start. Each cut runs with and without a screen reader (AT-SPI) reading the window: with
// QUORVANE_SCREEN_READER=1 in the environment the test runs the cuts with one, otherwise the cuts
// and the faulty replies without (ctest runs both, side by side).
#include "app/DesktopWindow.h"
#include "app/WindowSession.h"
#include "firmware/FirmwareImage.h"
#include "serial/DesktopTransport.h"
#include "store/DeviceStore.h"
#include "support/PrivateSessionBus.h"
#include "support/SimulatorProcess.h"
#include "support/TaskOutcome.h"
#include "views/firmware/FirmwareUpdateOverlay.h"
#include "views/style/Style.h"
#include "views/window/Banner.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <utility>

#include <sys/prctl.h>

using namespace quorvane;
using namespace std::chrono_literals;
using Simulator = quorvane::testing::SimulatorProcess;

namespace {

constexpr int patience = 30000;     // ms
constexpr int wholeUpdate = 180000; // ms; an upload, a restart, and a reconnection or two
const auto applicationName = QStringLiteral("QuorvaneUpdateFaults");

// What the window ends with once the fault has played out.
enum class Ending {
    Confirmed,     // the update goes through: 1.0.1, confirmed
    ConnectFails,  // the first connection fails; the next one updates to a confirmed 1.0.1
    UploadFails,   // the update fails; once connected again, "Retry update" gets to 1.0.1
    UploadRefused, // the update fails, still connected; "Retry update" gets to 1.0.1
    NotBack,       // the indicator never returns; plugged in again it runs 1.0.1 on trial
    LostAtConfirm, // the link goes on "fw confirm"; connected again, 1.0.1 on trial
    KeptPrevious,  // the indicator reverts; a retry fails the same way
};

const QString updatingHeading = QStringLiteral("Updating firmware to v1.0.1");
const QStringList phaseTexts{
    QStringLiteral("Sending the new firmware\u2026"), QStringLiteral("Checking the new firmware\u2026"),
    QStringLiteral("Installing. The device is restarting\u2026"), QStringLiteral("Finishing up\u2026")};
const QString keepPluggedIn =
    QStringLiteral("Keep the device plugged in. If it loses power now it repairs "
                   "itself at the next start \u2014 it just takes a little longer.");
const QString upToDate = QStringLiteral("Up to date \u2014 nothing to install.");
const QString connectToSee = QStringLiteral("Connect a device to see its firmware.");
const QString newInstalled = QStringLiteral("v1.0.1 (security 1, 189 KiB)");
const QString oldInstalled = QStringLiteral("v0.0.9 (security 1, 187 KiB)");
// The chunk of the upload that goes unanswered in its row.
constexpr int silentChunk = 95;
const QString onTrial = QStringLiteral(
    "The running image has not reported itself healthy yet. If it never does, the device restores v0.0.9 "
    "(security 1, 187 KiB) on its own. It confirms itself after a minute of normal operation, so this "
    "button is only needed if you want to settle it now.");

QString failedLine(const QString& reason) {
    return QStringLiteral("Could not update to v1.0.1: %1. The device is still running its previous "
                          "firmware and is safe to use.")
        .arg(reason);
}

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
// the program's own loop does. The store tells the window of a change by a posted call, so once the
// store's state holds, what is already posted is delivered too: the window then shows that state.
bool runUntil(const std::function<bool()>& condition, int timeout = patience) {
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
    if (!condition()) {
        return false;
    }
    QCoreApplication::sendPostedEvents();
    return true;
}

// The window's event loop takes a zero-timer posted now, in its turn.
bool answersAZeroTimer() {
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    return runUntil([&] { return fired; });
}

// The longest the window's event loop went without turning, for the log: no test bound rests on
// it, but a window that froze would show here first.
class LoopWatch {
public:
    LoopWatch() {
        QObject::connect(&tick_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        tick_.start(10);
        clock_.start();
    }
    qint64 longest() const { return longest_; }

private:
    QTimer tick_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Whatever the overlay said while it showed, as the store's changes redrew it.
struct OverlayRecord {
    QStringList headings;
    QStringList phases;
    QStringList pleas;

    void look(const FirmwareUpdateOverlay& overlay) {
        if (!overlay.isVisible()) {
            return;
        }
        const auto note = [](QStringList& list, const QString& text) {
            if (list.isEmpty() || list.last() != text) {
                list.append(text);
            }
        };
        note(headings, overlay.heading());
        note(phases, overlay.phaseText());
        note(pleas, overlay.findChild<QLabel*>(QStringLiteral("keepPluggedIn"))->text());
    }
};

QString shownText(const QWidget& window, const QString& name) {
    const auto* label = window.findChild<QLabel*>(name);
    return label && label->isVisible() ? label->text() : QString();
}

QString bannerText(const QWidget& window) {
    const auto* banner = window.findChild<Banner*>(QStringLiteral("errorBanner"));
    return banner && banner->isVisible() ? banner->text() : QString();
}

QPushButton* shownButton(const QWidget& window, const QString& name) {
    auto* button = window.findChild<QPushButton*>(name);
    return button && button->isVisible() ? button : nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Ending)

class UpdateFaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Simulator> simulator_;
    QTemporaryDir folder_;

    // The indicator's stored firmware, as the simulator left it, can start: a present running
    // image, a backup behind one on trial, a staged image behind a pending install.
    QString bootProblem() const {
        QSettings stored(simulator_->settingsPath(), QSettings::IniFormat);
        const auto record =
            QJsonDocument::fromJson(
                stored.value(QStringLiteral("quorvane.simulated.firmware")).toString().toUtf8())
                .object();
        const auto present = [&](const QString& slot) {
            const auto image = record.value(slot).toObject();
            return !image.value(QStringLiteral("version")).toString().isEmpty() &&
                   image.value(QStringLiteral("imageSize")).toDouble() > 0;
        };
        if (!present(QStringLiteral("running"))) {
            return QStringLiteral("no running image: ") + QJsonDocument(record).toJson();
        }
        if (record.value(QStringLiteral("state")).toString() == QStringLiteral("trial") &&
            !present(QStringLiteral("golden"))) {
            return QStringLiteral("on trial without a backup: ") + QJsonDocument(record).toJson();
        }
        if (record.value(QStringLiteral("pending")).toBool() && !present(QStringLiteral("staged"))) {
            return QStringLiteral("install pending without an image: ") + QJsonDocument(record).toJson();
        }
        return {};
    }

    void startSimulator(const QStringList& switches) {
        // After a first one, a new process on the same settings: the same indicator, plugged in again.
        const auto previous = std::exchange(simulator_, std::make_unique<Simulator>());
        if (previous) {
            previous->process.terminate();
            QVERIFY(previous->process.waitForFinished(Simulator::patience));
            QVERIFY(QFile::copy(previous->settingsPath(), simulator_->settingsPath()));
        }
        simulator_->start(QStringList{QStringLiteral("--link"), simulator_->linkPath(),
                                      QStringLiteral("--settings"), simulator_->settingsPath()} +
                          switches);
        QVERIFY2(runUntil([&] { return simulator_->isServing(); }), simulator_->notes.constData());
    }

    static MainWindowParts windowParts() {
        DeviceStoreTiming timing;
        // Longer than quorvane-sim takes (400 ms) to drop the link after answering "fw install", and
        // a deadline that a restart kept away for 2.5 s still meets: an attempt that begins before
        // the deadline runs to its end.
        timing.reconnectPause = 700ms;
        timing.reconnectDeadline = 6000ms;
        // A chunk left unanswered fails sooner than the usual 8 s, still far above any reply here.
        timing.channel.firmwareData = 3000ms;
        auto parts = app::desktopWindowParts(app::CommandLine{}, nullptr);
        parts.store = std::make_unique<DeviceStore>(createDesktopTransport(TransportChoice{}), timing);
        return parts;
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Brindlex-test"));
        QSettings().clear();
        registerFonts();
        QVERIFY2(QFileInfo(QStringLiteral(QUORVANE_PYTHON)).isExecutable(), QUORVANE_PYTHON);
    }

    void cleanupTestCase() { QSettings().clear(); }

    void cleanup() { simulator_.reset(); }

    void survivesTheFault_data() {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<Ending>("ending");
        // The error banner once the fault has played out; none when it must not show.
        QTest::addColumn<QString>("banner");
        QTest::addColumn<bool>("reading");

        const bool reading = qEnvironmentVariableIntValue("QUORVANE_SCREEN_READER") != 0;
        const auto both = [reading](const char* name, QStringList switches, Ending ending, QString banner) {
            QTest::addRow("%s%s", name, reading ? ", screen reader" : "")
                << switches << ending << banner << reading;
        };
        const auto unplug = [](const char* when) { return QStringList{QStringLiteral("--unplug"), when}; };
        // The transport's reason for the loss, after the port's path.
        const QString lost = QStringLiteral("{link} disconnected: Input/output error");
        // The status read after the confirmation asked the channel the lost link had ended.
        const QString ended = QStringLiteral("device is disconnected");
        // The cable pulled, or the restart going wrong, at each step of the update.
        // The channel's own word for a link lost under a command.
        both("identification", unplug("on:id"), Ending::ConnectFails, QStringLiteral("disconnected"));
        both("first chunk", unplug("after:fw data:1"), Ending::UploadFails, lost);
        both("middle chunk", unplug("after:fw data:95"), Ending::UploadFails, lost);
        both("last chunk", unplug("after:fw data:189"), Ending::UploadFails, lost);
        both("chunk unanswered", {QStringLiteral("--mute"), QStringLiteral("fw data:%1").arg(silentChunk)},
             Ending::UploadRefused, QString());
        both("after fw end", unplug("after:fw end"), Ending::Confirmed, QString());
        both("on fw install", unplug("on:fw install"), Ending::Confirmed, QString());
        both("after fw install", unplug("after:fw install"), Ending::Confirmed, QString());
        both("fw install unanswered", {QStringLiteral("--mute"), QStringLiteral("fw install")},
             Ending::Confirmed, QString());
        both("restart takes 2.5 s", {QStringLiteral("--stay-away"), QStringLiteral("2500")},
             Ending::Confirmed, QString());
        // The banner says what happened and what to do, not the last look's "cannot open".
        both("restart never ends", {QStringLiteral("--stay-away"), QStringLiteral("forever")},
             Ending::NotBack,
             QStringLiteral(
                 "the device did not come back after rebooting. It restores the previous firmware by "
                 "itself if the new one does not start; reconnect once it has."));
        both("settings re-read after the restart", unplug("on:get config:2"), Ending::Confirmed, QString());
        both("fw confirm", unplug("on:fw confirm"), Ending::LostAtConfirm, ended);
        both("image reverted", {QStringLiteral("--revert")}, Ending::KeptPrevious, QString());

        // Replies that go wrong, at the connection and at the update's identification after the
        // restart (the second "id"); the connection's second try and the reconnect loop get through.
        if (reading) {
            return;
        }
        const auto one = [](const char* name, QStringList switches) {
            QTest::newRow(name) << switches << Ending::Confirmed << QString() << false;
        };
        one("garbled id at the connection", {QStringLiteral("--garble"), QStringLiteral("id")});
        one("garbled id after the restart", {QStringLiteral("--garble"), QStringLiteral("id:2")});
        one("unanswered id at the connection", {QStringLiteral("--mute"), QStringLiteral("id")});
        one("unanswered id after the restart", {QStringLiteral("--mute"), QStringLiteral("id:2")});
        one("first id of every start ignored", {QStringLiteral("--ignore-ids"), QStringLiteral("1")});
        one("boot message at every start", {QStringLiteral("--say"), QStringLiteral("at:0=boot: image ok")});
        one("line after the connection's id",
            {QStringLiteral("--say"), QStringLiteral("after:id=log: usb up")});
        one("line after the update's id",
            {QStringLiteral("--say"), QStringLiteral("after:id:2=log: usb up")});
        one("split prompt", {QStringLiteral("--split-prompt"), QStringLiteral("20")});
        one("garbled reply to a chunk",
            {QStringLiteral("--garble"), QStringLiteral("fw data:%1").arg(silentChunk)});
    }

    void survivesTheFault() {
        QFETCH(QStringList, switches);
        QFETCH(Ending, ending);
        QFETCH(QString, banner);
        QFETCH(bool, reading);

        startSimulator(switches);
        if (QTest::currentTestFailed()) {
            return;
        }
        banner.replace(QStringLiteral("{link}"), simulator_->linkPath());
        QSettings geometry(folder_.filePath(QStringLiteral("geometry.ini")), QSettings::IniFormat);
        app::WindowSession session(geometry, windowParts());
        auto& window = session.window();
        app::addCards(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const LoopWatch loop;
        auto& store = window.store();
        auto* overlay = window.findChild<FirmwareUpdateOverlay*>();
        QVERIFY(overlay);
        OverlayRecord said;
        connect(&store, &DeviceStore::changed, this, [&] { said.look(*overlay); });

        ScreenReader reader;
        if (reading) {
            reader.start();
            QVERIFY2(runUntil([&] { return reader.walks() >= 1; }), reader.notes.constData());
            QVERIFY(QAccessible::isActive());
        }
        const auto connectOnce = [&] {
            const auto connected = testing::outcomeOf(store.connect(simulator_->linkPath()));
            if (!runUntil([&] { return connected->done; })) {
                qWarning("connect did not end: %s", simulator_->notes.constData());
            }
            if (connected->value != std::optional(true)) {
                qWarning("connect failed: %s\n%s", qPrintable(bannerText(window)),
                         simulator_->notes.constData());
            }
            return connected->value == std::optional(true);
        };
        // The update ran and its overlay went away.
        const auto updateEnds = [&] {
            return runUntil([&] { return !store.updateBlocking() && !store.busy() && !overlay->isVisible(); },
                            wholeUpdate);
        };
        const auto confirmed = [&] {
            return store.state() == ConnectionState::Connected && store.firmware() &&
                   store.firmware()->running.version == QStringLiteral("1.0.1") &&
                   store.firmware()->state == TrialState::Confirmed && !store.busy();
        };

        // "Retry update" on the card, and the update it starts goes through.
        const auto retryToConfirmed = [&] {
            QVERIFY(!store.updateBlocking());
            auto* retry = shownButton(window, QStringLiteral("retryUpdate"));
            QVERIFY(retry);
            QVERIFY(retry->isEnabled());
            QTest::mouseClick(retry, Qt::LeftButton);
            QVERIFY(runUntil([&] { return store.updateBlocking(); }));
            QVERIFY(updateEnds());
            QVERIFY2(runUntil(confirmed), qPrintable(bannerText(window)));
        };

        if (ending == Ending::ConnectFails) {
            QVERIFY(!connectOnce());
            QTRY_COMPARE(bannerText(window), banner);
            QCOMPARE(store.update(), std::nullopt);
            QVERIFY(runUntil([&] { return QFileInfo::exists(simulator_->linkPath()); }));
        }
        [[maybe_unused]] const auto connected = testing::outcomeOf(store.connect(simulator_->linkPath()));
        QVERIFY2(runUntil([&] { return store.updateBlocking(); }), qPrintable(bannerText(window)));
        QVERIFY(overlay->isVisible());
        QVERIFY(updateEnds());
        QVERIFY(answersAZeroTimer());
        QVERIFY2(bootProblem().isEmpty(), qPrintable(bootProblem()));

        // The overlay spoke only of the update, in its own words, from the upload on.
        QCOMPARE(said.headings, QStringList{updatingHeading});
        QCOMPARE(said.pleas, QStringList{keepPluggedIn});
        QVERIFY2(!said.phases.isEmpty() && said.phases.first() == phaseTexts.first(),
                 qPrintable(said.phases.join(u'|')));
        for (const auto& phase : std::as_const(said.phases)) {
            QVERIFY2(phaseTexts.contains(phase), qPrintable(phase));
        }

        switch (ending) {
        case Ending::Confirmed:
        case Ending::ConnectFails:
            QVERIFY2(runUntil(confirmed), qPrintable(bannerText(window) + simulator_->notes));
            QCOMPARE(store.updateFailure(), std::nullopt);
            QTRY_COMPARE(bannerText(window), QString());
            break;
        case Ending::UploadFails: {
            // Unplugged: the banner says why, the card asks for a device, the indicator runs on.
            QCOMPARE(store.state(), ConnectionState::Disconnected);
            QTRY_COMPARE(bannerText(window), banner);
            QCOMPARE(shownText(window, QStringLiteral("connectToSeeFirmware")), connectToSee);
            QVERIFY(runUntil([&] { return QFileInfo::exists(simulator_->linkPath()); }));
            // Plugged in again: the failure, no second attempt by itself, and a retry that works.
            QVERIFY(connectOnce());
            QVERIFY(runUntil([&] { return store.firmware().has_value(); }));
            QCOMPARE(shownText(window, QStringLiteral("installedValue")), oldInstalled);
            QCOMPARE(shownText(window, QStringLiteral("updateFailed")),
                     failedLine(QStringLiteral("disconnected")));
            retryToConfirmed();
            if (QTest::currentTestFailed()) {
                return;
            }
            break;
        }
        case Ending::UploadRefused: {
            // Still connected: no banner, the failure names the command that went unanswered.
            const auto chunk = chunkFirmware(store.bundledFirmware()->payload, 1024).at(silentChunk - 1);
            QCOMPARE(store.state(), ConnectionState::Connected);
            QTRY_COMPARE(bannerText(window), banner);
            QCOMPARE(shownText(window, QStringLiteral("installedValue")), oldInstalled);
            QCOMPARE(shownText(window, QStringLiteral("updateFailed")),
                     failedLine(QStringLiteral("timed out waiting for \"fw data %1 %2\"")
                                    .arg(chunk.base64, chunk.crcHex)));
            retryToConfirmed();
            if (QTest::currentTestFailed()) {
                return;
            }
            break;
        }
        case Ending::NotBack: {
            // The last attempt's reason stays in the banner; the card asks for a device.
            QTRY_COMPARE(bannerText(window), banner);
            QCOMPARE(shownText(window, QStringLiteral("connectToSeeFirmware")), connectToSee);
            QCOMPARE(
                store.updateFailure()->reason,
                QStringLiteral("the device did not come back after rebooting. It restores the previous "
                               "firmware by itself if the new one does not start; reconnect once it has"));
            // Plugged in again, it starts the image it had accepted, on trial, and says so.
            startSimulator({});
            QVERIFY(connectOnce());
            QVERIFY(runUntil([&] { return store.firmware().has_value(); }));
            QCOMPARE(store.updateFailure(), std::nullopt);
            QCOMPARE(shownText(window, QStringLiteral("installedValue")), newInstalled);
            QCOMPARE(shownText(window, QStringLiteral("onTrial")), onTrial);
            auto* keep = shownButton(window, QStringLiteral("keepThisFirmware"));
            QVERIFY(keep);
            QTest::mouseClick(keep, Qt::LeftButton);
            QVERIFY2(runUntil(confirmed), qPrintable(bannerText(window)));
            break;
        }
        case Ending::LostAtConfirm: {
            QCOMPARE(store.update()->phase, UpdatePhase::Done);
            QCOMPARE(store.state(), ConnectionState::Disconnected);
            QTRY_COMPARE(bannerText(window), banner);
            QVERIFY(runUntil([&] { return QFileInfo::exists(simulator_->linkPath()); }));
            QVERIFY(connectOnce());
            QVERIFY(runUntil([&] { return store.firmware().has_value(); }));
            QCOMPARE(shownText(window, QStringLiteral("installedValue")), newInstalled);
            QCOMPARE(shownText(window, QStringLiteral("onTrial")), onTrial);
            auto* keep = shownButton(window, QStringLiteral("keepThisFirmware"));
            QVERIFY(keep);
            QTest::mouseClick(keep, Qt::LeftButton);
            QVERIFY2(runUntil(confirmed), qPrintable(bannerText(window)));
            break;
        }
        case Ending::KeptPrevious: {
            const auto keptPrevious =
                QStringLiteral("The update to v1.0.1 did not take: the device restarted "
                               "with its previous firmware v0.0.9. It is safe to use.");
            QCOMPARE(store.state(), ConnectionState::Connected);
            QCOMPARE(shownText(window, QStringLiteral("installedValue")), oldInstalled);
            QCOMPARE(shownText(window, QStringLiteral("updateFailed")), keptPrevious);
            // The retry is honest: the image does not take again, and the window says so again.
            auto* retry = shownButton(window, QStringLiteral("retryUpdate"));
            QVERIFY(retry);
            QTest::mouseClick(retry, Qt::LeftButton);
            QVERIFY(runUntil([&] { return store.updateBlocking(); }));
            QVERIFY(updateEnds());
            QVERIFY(
                runUntil([&] { return shownText(window, QStringLiteral("updateFailed")) == keptPrevious; }));
            QCOMPARE(store.firmware()->running.version, QStringLiteral("0.0.9"));
            QCOMPARE(store.firmware()->state, TrialState::Confirmed);
            break;
        }
        }
        if (store.firmware() && store.firmware()->running.version == QStringLiteral("1.0.1")) {
            QCOMPARE(shownText(window, QStringLiteral("installedValue")), newInstalled);
            QCOMPARE(shownText(window, QStringLiteral("updateDecision")), upToDate);
            QCOMPARE(shownText(window, QStringLiteral("onTrial")), QString());
        }
        QVERIFY(answersAZeroTimer());
        QVERIFY2(bootProblem().isEmpty(), qPrintable(bootProblem()));

        if (reading) {
            // The reader went on reading the window all along, and still does.
            const int walked = reader.walks();
            QVERIFY2(runUntil([&] { return reader.walks() >= walked + 2; }), reader.notes.constData());
            QCOMPARE(reader.process.state(), QProcess::Running);
        }
        qInfo("longest pause of the window's event loop: %lld ms", static_cast<long long>(loop.longest()));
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
    UpdateFaultsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "UpdateFaultsDisplayTest.moc"
