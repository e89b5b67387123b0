/*
 * Runs the store on the simulated indicator instead of scripted answers, so connecting, editing,
 * saving and updating go through the whole exchange. SimulatedRig shortens the store's timings and
 * keeps the indicator's state in a settings file that the test chooses. Two rigs on the same file
 * therefore act as one indicator opened twice, which is how saved values are checked. FINISH waits
 * for a task and leaves its outcome in a named variable for the checks that follow.
 */
#include "simulator/SimulatedDevice.h"
#include "store/DeviceStore.h"
#include "support/TaskOutcome.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

namespace {

constexpr int patience = 10000; // ms

// Runs `task` to its end as `name`, failing the test when it does not end.
#define FINISH(name, task)                                                                                   \
    const auto name = outcomeOf(task);                                                                       \
    QTRY_VERIFY_WITH_TIMEOUT(name->done, patience)

// A store on the simulated indicator, whose state lives in a file of the test's own.
class SimulatedRig {
public:
    // The default path names no existing file, so the store has no built-in image and starts no
    // update while settings are being tested. A test that wants the update passes a real path.
    explicit SimulatedRig(const QString& settingsFile,
                          QString firmwarePath = QStringLiteral("/nonexistent/none.qfw")) {
        DeviceStoreTiming timing;
        timing.levelPoll = 50ms;
        timing.reconnectPause = 50ms;
        // Shorter than the test's patience of 10 s, so an indicator that stays away is reported by
        // the store before the wait in the test gives up.
        timing.reconnectDeadline = 5000ms;
        // The indicator restarts well before the store looks for it again, as a real one does: with
        // both at 50 ms, Qt's coarse timers sometimes let the store reconnect first, and the restart
        // then ended the new link.
        auto device = std::make_unique<SimulatedDevice>(
            std::make_unique<QSettings>(settingsFile, QSettings::IniFormat),
            SimulatedTiming{.warmUp = 1000ms, .installDelay = 20ms}, [] { return 0.5; });
        // The store takes over the device, and with it the settings object the device owns.
        store = std::make_unique<DeviceStore>(std::move(device), timing, std::move(firmwarePath));
    }

    std::unique_ptr<DeviceStore> store;
};

} // namespace

class SimulatedStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editsSavesAndReadsBack() {
        QTemporaryDir dir;
        const auto settingsFile = dir.filePath(QStringLiteral("indicator.ini"));
        {
            // Lives in a block of its own so that the store, the device and its settings are gone
            // before the second rig opens the same file. QSettings writes out pending changes when
            // it is destroyed.
            SimulatedRig rig(settingsFile);
            auto& store = *rig.store;
            QVERIFY(store.isSimulated());
            QTRY_COMPARE_WITH_TIMEOUT(store.ports().size(), 1, patience);
            QCOMPARE(store.ports().first().path, QStringLiteral("MOCK0"));

            FINISH(connected, store.connect(QStringLiteral("MOCK0")));
            QCOMPARE(connected->value, std::optional(true));
            QCOMPARE(store.identity()->id, QStringLiteral("E66038B713578C2A"));
            QCOMPARE(store.portPath(), std::optional(QStringLiteral("MOCK0")));
            QCOMPARE(store.config()->threshOrange, 60.0);
            QCOMPARE(store.config()->colorOrange, QStringLiteral("#FF5A00"));
            QVERIFY(store.firmware().has_value());
            // Just opened: the microphone warms up first.
            QCOMPARE(store.warmingUp(), true);
            QCOMPARE(store.dba(), std::nullopt);
            QTRY_VERIFY_WITH_TIMEOUT(store.dba().has_value(), patience);
            QCOMPARE(store.warmingUp(), false);
            QTRY_VERIFY_WITH_TIMEOUT(store.battery().has_value(), patience);
            QCOMPARE(store.battery()->present, true);
            QCOMPARE(store.battery()->percent, std::optional(78.5));

            // Drafts add up: the second call leaves the brightness of the first in place. The
            // changed fields are listed in a fixed order, so brightness comes last although it was
            // edited first. The colour is given without "#" and reads back as "#112233".
            store.updateDraft({.brightness = 20});
            store.updateDraft({.threshOrange = 62, .colorOrange = QStringLiteral("112233")});
            QCOMPARE(store.dirtyFields(),
                     (QList<ConfigField>{ConfigField::ThreshOrange, ConfigField::ColorOrange,
                                         ConfigField::Brightness}));
            FINISH(applied, store.apply());
            QCOMPARE(applied->value, std::optional(true));
            QVERIFY(store.dirtyFields().isEmpty());
            QCOMPARE(store.config()->colorOrange, QStringLiteral("#112233"));
            // Saving is a separate step after apply(), which has already emptied the list of
            // changed fields.
            FINISH(saved, store.save());
            QCOMPARE(saved->value, std::optional(true));
            QCOMPARE(store.error(), std::nullopt);

            FINISH(held, store.holdColor(QStringLiteral("#00FF00")));
            QVERIFY(store.ledHeld());
            FINISH(resumed, store.resumeLive());
            QVERIFY(!store.ledHeld());
            QCOMPARE(store.error(), std::nullopt);

            FINISH(disconnected, store.disconnect());
            QCOMPARE(store.state(), ConnectionState::Disconnected);
            QCOMPARE(store.config(), std::nullopt);
        }
        // A fresh indicator on the same stored state, opened anew.
        SimulatedRig rig(settingsFile);
        FINISH(connected, rig.store->connect(QStringLiteral("MOCK0")));
        QCOMPARE(connected->value, std::optional(true));
        // The indicator started with 60, so 62 can only have come from the stored state; this
        // store has not edited anything.
        QCOMPARE(rig.store->config()->threshOrange, 62.0);
        QCOMPARE(rig.store->config()->colorOrange, QStringLiteral("#112233"));
        QCOMPARE(rig.store->config()->brightness, 20);
    }

    void updatesTheBuiltInImage() {
        QTemporaryDir dir;
        SimulatedRig rig(dir.filePath(QStringLiteral("indicator.ini")), bundledFirmwarePath());
        auto& store = *rig.store;
        FINISH(connected, store.connect(QStringLiteral("MOCK0")));
        QCOMPARE(connected->value, std::optional(true));
        // Connecting is enough to start the update. Waiting for the store to be idle as well as
        // Done keeps the checks below from reading it while it is still at work.
        QTRY_VERIFY_WITH_TIMEOUT(
            store.update() && store.update()->phase == UpdatePhase::Done && !store.busy(), patience);
        QCOMPARE(store.updateFailure(), std::nullopt);
        QVERIFY2(!store.error(), qPrintable(store.error().value_or(QString())));
        const auto& status = *store.firmware();
        QCOMPARE(status.running.version, QStringLiteral("1.0.1"));
        // The update changes the running image only; the golden one keeps its version.
        QCOMPARE(status.golden.version, QStringLiteral("0.0.9"));
        // Shows that the confirmation reached the indicator and that the store read the status
        // again after it.
        QCOMPARE(status.state, TrialState::Confirmed);
        QCOMPARE(store.updateDecision().kind, UpdateKind::Current);
        QCOMPARE(store.state(), ConnectionState::Connected);
    }
};

QTEST_GUILESS_MAIN(SimulatedStoreTest)
#include "SimulatedStoreTest.moc"
