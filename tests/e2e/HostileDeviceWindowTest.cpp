// The program's window, connected through the serial bridge to an indicator (the simulator) that
// turns hostile in answer to "save": it floods the line with text without a line end, ill-formed
// UTF-8 or NUL bytes, or never stops talking. The window's memory stays bounded, the command gets a
// clear error, the link comes back in step, and the event loop keeps running throughout.
#include "app/DesktopWindow.h"
#include "app/WindowSession.h"
#include "store/DeviceStore.h"
#include "support/SimulatorProcess.h"
#include "support/TalkativeDevice.h"
#include "support/TaskOutcome.h"
#include "views/style/Style.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include <unistd.h>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::outcomeOf;
using quorvane::testing::SimulatorProcess;
using quorvane::testing::TalkativeDevice;

// AddressSanitizer holds freed memory back (and resident) to catch late uses, 256 MiB of it by
// default; a flood frees that much in seconds, which says nothing about what the window keeps.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=4";
}

namespace {

constexpr int patience = 60000; // ms
constexpr qint64 mebibyte = 1024 * 1024;
// Far above what the window may hold for a flood, far below what an unbounded queue takes in.
constexpr qint64 growthBound = 64 * mebibyte;
const auto tooLong =
    QStringLiteral("reply to \"save\" too long (more than 65536 characters without a prompt)");

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return statm.readAll().split(' ').value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// The window connected to the simulator through a talkative device, a timer ticking on its loop,
// and the resident set's peak sampled there.
struct ConnectedWindow {
    SimulatorProcess simulator;
    std::unique_ptr<TalkativeDevice> device;
    QTemporaryDir folder;
    std::unique_ptr<QSettings> geometry;
    std::unique_ptr<app::WindowSession> session;
    QTimer ticker;
    int ticks = 0;
    qint64 peakResident = 0;

    DeviceStore& store() { return session->window().store(); }
    bool settled() {
        return store().state() == ConnectionState::Connected && !store().updateBlocking() &&
               store().draft().has_value() && !store().busy();
    }
    // The store's save, to its end.
    std::shared_ptr<testing::TaskOutcome<bool>> save() { return outcomeOf(store().save()); }
};

} // namespace

class HostileDeviceWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Brindlex-test"));
        QCoreApplication::setApplicationName(QStringLiteral("QuorvaneHostileDevice"));
        QSettings().clear();
        registerFonts();
    }

    void cleanupTestCase() { QSettings().clear(); }

    void init() {
        auto& at = window_.emplace();
        // Newer than the bundled image, so no update starts.
        at.simulator.presetSetting(QStringLiteral("quorvane.simulated.firmware"),
                                   QStringLiteral(R"({"running":{"version":"9.0.0","securityVersion":1,)"
                                                  R"("imageSize":193060},"state":"confirmed"})"));
        at.simulator.start();
        QTRY_VERIFY_WITH_TIMEOUT(at.simulator.isServing(), patience);
        at.device = std::make_unique<TalkativeDevice>(at.simulator.linkPath());
        QVERIFY(at.device->reachesBehind());

        at.geometry = std::make_unique<QSettings>(at.folder.filePath(QStringLiteral("geometry.ini")),
                                                  QSettings::IniFormat);
        at.session = std::make_unique<app::WindowSession>(
            *at.geometry, app::desktopWindowParts(app::CommandLine{}, nullptr));
        app::addCards(at.session->window());
        at.session->window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&at.session->window()));
        at.ticker.setInterval(10);
        connect(&at.ticker, &QTimer::timeout, &at.ticker, [&at] {
            ++at.ticks;
            at.peakResident = std::max(at.peakResident, residentBytes());
        });
        at.ticker.start();

        const auto connected = outcomeOf(at.store().connect(at.device->devicePath()));
        QTRY_VERIFY_WITH_TIMEOUT(connected->done, patience);
        QVERIFY2(connected->value.value_or(false), qPrintable(at.store().error().value_or(QString())));
        QTRY_VERIFY_WITH_TIMEOUT(at.settled(), patience);
        // A save that goes through first, so that what every save needs is in place.
        const auto saved = at.save();
        QTRY_VERIFY_WITH_TIMEOUT(saved->done, patience);
        QVERIFY2(saved->value.value_or(false), qPrintable(at.store().error().value_or(QString())));
    }

    void cleanup() {
        if (window_ && window_->session) {
            window_->session->window().close();
        }
        window_.reset();
    }

    // A flood of a mebibyte in answer to "save", then a prompt: the save fails at once with the
    // reply's overflow, the window's resident set grows by far less than the bound, and the next
    // save goes through.
    void floodAnsweringACommand_data() {
        QTest::addColumn<QByteArray>("pattern");
        QTest::newRow("text without a line end") << QByteArray("0123456789abcdefghijklmnopqrstuvwxyz ");
        QTest::newRow("ill-formed UTF-8")
            << QByteArray("\xC3(\xFF\xFE\xE2\x82\xF0\x9F\x8E\xA0\x80\xED\xA0\x80");
        QTest::newRow("NUL bytes") << QByteArray(4096, '\0');
    }

    void floodAnsweringACommand() {
        QFETCH(QByteArray, pattern);
        auto& at = *window_;
        const qint64 before = residentBytes();
        at.peakResident = before;
        const int ticksBefore = at.ticks;

        at.device->floodOn("save", {pattern, mebibyte, "\r\n> "});
        const auto flooded = at.save();
        QTRY_VERIFY_WITH_TIMEOUT(flooded->done, patience);
        QCOMPARE(at.device->flooded(), mebibyte);
        QCOMPARE(flooded->value, std::optional(false));
        QCOMPARE(at.store().error(), std::optional(tooLong));
        QCOMPARE(at.store().state(), ConnectionState::Connected);
        QVERIFY(at.ticks > ticksBefore);
        at.peakResident = std::max(at.peakResident, residentBytes());
        QVERIFY2(at.peakResident - before < growthBound,
                 qPrintable(QStringLiteral("grew by %1 bytes").arg(at.peakResident - before)));

        const auto again = at.save();
        QTRY_VERIFY_WITH_TIMEOUT(again->done, patience);
        QVERIFY2(again->value.value_or(false), qPrintable(at.store().error().value_or(QString())));
        QCOMPARE(at.store().error(), std::nullopt);
        QCOMPARE(at.device->heard().count("save"), 3);
    }

    // A device that never stops talking once asked to save. While the window takes the flood, its
    // resident set does not grow with the flood's length; while the window is busy for a moment
    // (its loop does not run), the bridge does not take the flood in behind it. The loop keeps
    // answering its timer, the save fails at its time-out with the overflow, and once the device
    // falls silent the link comes back in step.
    void endlessTalk() {
        auto& at = *window_;
        const qint64 before = residentBytes();
        at.peakResident = before;

        at.device->floodOn("save", {QByteArray("talk talk talk "), std::nullopt, "\r\n> "});
        const auto flooded = at.save();
        QTRY_VERIFY_WITH_TIMEOUT(at.device->flooded() >= 16 * mebibyte, patience);
        const qint64 early = residentBytes();
        const qint64 earlyFlood = at.device->flooded();
        const int earlyTicks = at.ticks;
        QTRY_VERIFY_WITH_TIMEOUT(
            at.device->flooded() >= earlyFlood + 64 * mebibyte && at.ticks >= earlyTicks + 20, patience);
        const qint64 late = residentBytes();
        QVERIFY2(late - early < 16 * mebibyte,
                 qPrintable(QStringLiteral("grew by %1 bytes over 64 MiB of flood").arg(late - early)));

        // Busy: this thread runs no loop until the device has sent another 64 MiB or was held
        // back for a second.
        qint64 sent = at.device->flooded();
        const qint64 busyFrom = sent;
        auto lastProgress = std::chrono::steady_clock::now();
        while (at.device->flooded() < busyFrom + 64 * mebibyte &&
               std::chrono::steady_clock::now() - lastProgress < 1s) {
            std::this_thread::sleep_for(10ms);
            if (at.device->flooded() != sent) {
                sent = at.device->flooded();
                lastProgress = std::chrono::steady_clock::now();
            }
        }
        at.peakResident = std::max(at.peakResident, residentBytes());
        QVERIFY2(at.peakResident - before < growthBound,
                 qPrintable(QStringLiteral("grew by %1 bytes").arg(at.peakResident - before)));

        QTRY_VERIFY_WITH_TIMEOUT(flooded->done, patience);
        QCOMPARE(flooded->value, std::optional(false));
        QCOMPARE(at.store().error(), std::optional(tooLong));
        QVERIFY(at.device->isFlooding());
        const int ticksAtTheEnd = at.ticks;
        QTRY_VERIFY_WITH_TIMEOUT(at.ticks >= ticksAtTheEnd + 20, patience);
        QCOMPARE(at.store().state(), ConnectionState::Connected);
        QVERIFY2(at.peakResident - before < growthBound,
                 qPrintable(QStringLiteral("grew by %1 bytes").arg(at.peakResident - before)));

        at.device->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!at.device->isFlooding(), patience);
        auto again = at.save();
        QTRY_VERIFY_WITH_TIMEOUT(again->done, patience);
        if (again->value == false) {
            // The rest of the flood, still on its way to the window, spoilt this one: too long, or
            // read as its reply up to the prompt that ends the flood.
            const QString error = at.store().error().value_or(QString());
            QVERIFY2(error == tooLong || error.contains(QStringLiteral("talk talk")), qPrintable(error));
            again = at.save();
            QTRY_VERIFY_WITH_TIMEOUT(again->done, patience);
        }
        QVERIFY2(again->value.value_or(false), qPrintable(at.store().error().value_or(QString())));
        QCOMPARE(at.store().error(), std::nullopt);
        QCOMPARE(at.store().state(), ConnectionState::Connected);
    }

private:
    std::optional<ConnectedWindow> window_;
};

QTEST_MAIN(HostileDeviceWindowTest)
#include "HostileDeviceWindowTest.moc"
