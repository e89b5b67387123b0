#include "serial/NativeSerialTransport.h"
#include "serial/SerialBridge.h"
#include "store/DeviceStore.h"
#include "support/SimulatorProcess.h"
#include "support/TaskOutcome.h"

#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::outcomeOf;
using Simulator = quorvane::testing::SimulatorProcess;

namespace {

constexpr int patience = 10000;     // ms
constexpr int wholeUpdate = 120000; // ms; 189 exchanges, a restart and a reconnection

} // namespace

// The automatic update of the built-in image, as the configurator runs it: the store over the
// native transport and the serial bridge, on quorvane-sim's pseudo-terminal.
class StoreUpdateSimTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void updatesTheBuiltInImageOverTheSerialPath() {
        Simulator simulator;
        simulator.start();
        QTRY_VERIFY_WITH_TIMEOUT(simulator.isServing(), patience);

        SerialBridge bridge;
        DeviceStoreTiming timing;
        // Shorter than the usual 1500 ms, yet longer than quorvane-sim takes (400 ms) to drop the link
        // after answering "fw install": an earlier attempt would still reach the old firmware.
        timing.reconnectPause = 700ms;
        auto store = std::make_unique<DeviceStore>(std::make_unique<NativeSerialTransport>(bridge), timing);
        QTRY_VERIFY_WITH_TIMEOUT(store->bundledFirmware().has_value(), patience);
        const auto image = *store->bundledFirmware();
        QCOMPARE(image.version, QStringLiteral("1.0.1"));
        QCOMPARE(chunkFirmware(image.payload, 1024).size(), 189);

        QList<FirmwareUpdateProgress> progress;
        QList<ConnectionState> states;
        QObject::connect(store.get(), &DeviceStore::changed, store.get(), [&] {
            if (store->update() && (progress.isEmpty() || progress.last() != *store->update())) {
                progress.append(*store->update());
            }
            if (states.isEmpty() || states.last() != store->state()) {
                states.append(store->state());
            }
        });

        const auto connected = outcomeOf(store->connect(simulator.linkPath()));
        QTRY_VERIFY_WITH_TIMEOUT(connected->done, patience);
        QCOMPARE(connected->value, std::optional(true));
        QCOMPARE(store->identity()->fw, QStringLiteral("0.0.9"));

        QTRY_VERIFY_WITH_TIMEOUT(
            store->update() && store->update()->phase == UpdatePhase::Done && !store->busy(), wholeUpdate);
        QCOMPARE(store->updateFailure(), std::nullopt);
        QVERIFY2(!store->error(), qPrintable(store->error().value_or(QString())));
        QCOMPARE(store->state(), ConnectionState::Connected);
        QCOMPARE(store->portPath(), std::optional(simulator.linkPath()));
        QCOMPARE(store->identity()->fw, QStringLiteral("1.0.1"));
        const auto& status = *store->firmware();
        QCOMPARE(status.running.version, QStringLiteral("1.0.1"));
        QCOMPARE(status.state, TrialState::Confirmed);
        QCOMPARE(status.golden.version, QStringLiteral("0.0.9"));
        QCOMPARE(store->updateDecision().kind, UpdateKind::Current);

        // The upload reported its progress chunk by chunk, up to the whole payload, then the
        // later phases followed in order.
        const qint64 total = image.payload.size();
        qint64 uploaded = -1;
        int uploadSteps = 0;
        for (const auto& step : std::as_const(progress)) {
            if (step.phase == UpdatePhase::Uploading) {
                QVERIFY(step.done > uploaded);
                QCOMPARE(step.total, total);
                uploaded = step.done;
                ++uploadSteps;
            }
        }
        QCOMPARE(uploaded, total);
        QVERIFY2(uploadSteps > 100, qPrintable(QString::number(uploadSteps)));
        QList<UpdatePhase> phases;
        for (const auto& step : std::as_const(progress)) {
            if (phases.isEmpty() || phases.last() != step.phase) {
                phases.append(step.phase);
            }
        }
        QCOMPARE(phases,
                 (QList<UpdatePhase>{UpdatePhase::Uploading, UpdatePhase::Installing,
                                     UpdatePhase::Reconnecting, UpdatePhase::Confirming, UpdatePhase::Done}));
        // The terminal went away and the store came back to the same path.
        QVERIFY(states.contains(ConnectionState::Disconnected));
        QVERIFY(simulator.notes.contains("reboot"));

        // No second attempt: several level polls later the update still stands at done.
        QSignalSpy changes(store.get(), &DeviceStore::changed);
        QTRY_VERIFY_WITH_TIMEOUT(changes.size() >= 3, patience);
        QCOMPARE(store->update()->phase, UpdatePhase::Done);
        QVERIFY(!store->busy());

        const auto disconnected = outcomeOf(store->disconnect());
        QTRY_VERIFY_WITH_TIMEOUT(disconnected->done, patience);
    }
};

QTEST_GUILESS_MAIN(StoreUpdateSimTest)
#include "StoreUpdateSimTest.moc"
