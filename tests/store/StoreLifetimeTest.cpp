#include "store/DeviceStore.h"
#include "support/ScriptedIndicator.h"
#include "support/TaskOutcome.h"

#include <QTest>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

constexpr int patience = 10000; // ms

// Where the store is when it goes.
enum class Stage { Loading, Connecting, Polling, Applying, Uploading, Reconnecting, Confirming };

} // namespace

Q_DECLARE_METATYPE(Stage)

// The store may be destroyed at any moment while its coroutines wait. Each row destroys it at one
// such moment; the coroutines must then end without touching it (the sanitizers watch), and let go
// of the channel and the transport they held.
class StoreLifetimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void destroyedWhileWaiting_data() {
        QTest::addColumn<Stage>("stage");
        QTest::newRow("loading the built-in image") << Stage::Loading;
        QTest::newRow("identify waits") << Stage::Connecting;
        QTest::newRow("level poll waits") << Stage::Polling;
        QTest::newRow("set command waits") << Stage::Applying;
        QTest::newRow("chunk waits") << Stage::Uploading;
        QTest::newRow("reconnect pause") << Stage::Reconnecting;
        QTest::newRow("confirmation waits") << Stage::Confirming;
    }

    void destroyedWhileWaiting() {
        QFETCH(Stage, stage);
        ImageFile file(QStringLiteral("1.0.1"), 2500);
        auto timing = quickStoreTiming();
        timing.reconnectPause = std::chrono::milliseconds(200);
        // Without a built-in image no update runs beside the poll or the apply.
        const bool withImage = stage != Stage::Applying && stage != Stage::Polling;
        ScriptedStore rig(withImage ? file.path() : QStringLiteral("/nonexistent/none.qfw"), timing);
        rig.indicator->installs = QStringLiteral("1.0.1");
        const std::weak_ptr<int> transportAlive = rig.transport->token;
        // The command that waits for ever at this stage.
        QString held;
        switch (stage) {
        case Stage::Connecting:
            held = QStringLiteral("id");
            break;
        case Stage::Polling:
            held = QStringLiteral("dba");
            break;
        case Stage::Applying:
            held = QStringLiteral("set brightness 3");
            break;
        case Stage::Uploading:
            held = QStringLiteral("fw end");
            break;
        case Stage::Confirming:
            held = QStringLiteral("fw confirm");
            break;
        default:
            break;
        }
        rig.indicator->override = [held](const QString& command) -> std::optional<Answer> {
            return command == held ? std::optional(Answer::silence()) : std::nullopt;
        };
        auto& store = *rig.store;
        auto& heard = rig.indicator->heard;

        std::shared_ptr<TaskOutcome<bool>> connected;
        if (stage != Stage::Loading) {
            connected = outcomeOf(store.connect(QStringLiteral("/dev/ttyACM0")));
        }
        if (stage == Stage::Applying) {
            QTRY_VERIFY_WITH_TIMEOUT(connected->done, patience);
            store.updateDraft({.brightness = 3});
            [[maybe_unused]] const auto applying = outcomeOf(store.apply());
        }
        if (stage == Stage::Reconnecting) {
            QTRY_VERIFY_WITH_TIMEOUT(store.update() && store.update()->phase == UpdatePhase::Reconnecting,
                                     patience);
        } else if (!held.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(heard.contains(held), patience);
        }

        rig.store.reset();
        if (connected && stage == Stage::Connecting) {
            // The connect that was waiting ends, failed, without a store to report to.
            QTRY_VERIFY_WITH_TIMEOUT(connected->done, patience);
            QCOMPARE(connected->value, std::optional(false));
        }
        QTRY_VERIFY_WITH_TIMEOUT(transportAlive.expired(), patience);
    }
};

QTEST_GUILESS_MAIN(StoreLifetimeTest)
#include "StoreLifetimeTest.moc"
