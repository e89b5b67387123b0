/*
 * Runs a settings keeper over a device store on a scripted indicator and checks which settings it
 * backs up, when, and how it puts them back. KeeperRig wires the parts together and turns the
 * store's asynchronous tasks into yes-or-no steps by running the event loop until they finish. A
 * test connects first, then saves or lets a firmware update run, and compares the backups with a
 * copy of the indicator's settings taken beforehand.
 */
#include "settings/SettingsKeeper.h"

#include "store/DeviceStore.h"
#include "support/ScriptedIndicator.h"
#include "support/TaskOutcome.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

constexpr int patience = 10000; // ms
const QString portPath = QStringLiteral("/dev/ttyACM0");

const QDateTime lessonStart(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC);

// A keeper over a store on a scripted indicator, its backups in a folder of the test's own, its
// clock stepping a second at each look.
struct KeeperRig {
    // Members are built in declaration order, so the backup folder, the counter and the scripted
    // store exist before the keeper that uses them, and the keeper is destroyed first. The clock
    // captures this, so a rig must stay where it was built. Its first look reads 08:00:01, the
    // next 08:00:02, which gives backups distinct times to be ordered by.
    explicit KeeperRig(QString firmwarePath = QStringLiteral("/nonexistent/none.qfw"))
        : rig(std::move(firmwarePath))
        , keeper(*rig.store, SettingsBackups(root.path()), [this] { return lessonStart.addSecs(++ticks); }) {}

    DeviceStore& store() { return *rig.store; }
    ScriptedIndicator& indicator() { return *rig.indicator; }
    QList<SettingsBackup> backups() { return keeper.backups().list(indicator().id); }

    bool connect() {
        const auto outcome = outcomeOf(store().connect(portPath));
        // A task that ends without a value counts as failed, as does one that takes longer than
        // ten seconds.
        return QTest::qWaitFor([&] { return outcome->done; }, patience) && outcome->value.value_or(false);
    }
    // Edits, applies and saves, as the configuration card's Save does.
    bool saveWith(const DeviceConfigPatch& patch) {
        store().updateDraft(patch);
        const auto applied = outcomeOf(store().apply());
        if (!QTest::qWaitFor([&] { return applied->done; }, patience) || !applied->value.value_or(false)) {
            return false;
        }
        const auto saved = outcomeOf(store().save());
        return QTest::qWaitFor([&] { return saved->done; }, patience) && saved->value.value_or(false);
    }
    // Waits until the store is idle and its update has either failed or reached Done, so the
    // caller must still ask which it was. With no update at all the wait runs out and gives false.
    bool updateSettled() {
        return QTest::qWaitFor(
            [&] {
                return !store().busy() &&
                       (store().updateFailure() ||
                        (store().update() && store().update()->phase == UpdatePhase::Done));
            },
            patience);
    }

    QTemporaryDir root;
    int ticks = 0;
    ScriptedStore rig;
    SettingsKeeper keeper;
};

} // namespace

class SettingsKeeperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everySaveKeepsTheSettingsItReplaces() {
        KeeperRig rig;
        QVERIFY(rig.connect());
        const auto original = rig.indicator().settings;

        QVERIFY(rig.saveWith({.brightness = 20}));
        QCOMPARE(rig.indicator().settings.brightness, 20);
        QVERIFY(rig.saveWith({.averaging = 12}));

        const auto kept = rig.backups();
        QCOMPARE(kept.size(), 2);
        // Newest first: the second save replaced the first one's settings.
        QCOMPARE(kept[1].record.config, original);
        QCOMPARE(kept[1].record.reason, QStringLiteral("before save"));
        QCOMPARE(kept[1].record.device, (DeviceIdentity{rig.indicator().id, QStringLiteral("0.0.9")}));
        // Averaging was not yet 12 when the second save made its backup, so that backup differs
        // from the original in brightness alone.
        auto afterFirst = original;
        afterFirst.brightness = 20;
        QCOMPARE(kept[0].record.config, afterFirst);
        QCOMPARE(rig.keeper.backupFailure(), std::nullopt);
    }

    // Applied values the indicator would forget at its next restart are not what a backup keeps.
    void anAppliedButUnsavedEditIsNotBackedUp() {
        KeeperRig rig;
        QVERIFY(rig.connect());
        const auto original = rig.indicator().settings;
        rig.store().updateDraft({.brightness = 5});
        const auto applied = outcomeOf(rig.store().apply());
        QTRY_VERIFY_WITH_TIMEOUT(applied->done, patience);
        // The edit to 5 is applied but a restart would bring the original back, and that is what
        // the keeper reports.
        QCOMPARE(rig.keeper.current(manualReason())->config, original);
        QVERIFY(rig.saveWith({.brightness = 6}));
        QCOMPARE(rig.backups().first().record.config, original);
    }

    void aFirmwareUpdateThatChangesTheSettingsIsNoticedAndUndone_data() {
        QTest::addColumn<bool>("changesSettings");
        QTest::newRow("settings reset by the new firmware") << true;
        QTest::newRow("settings kept") << false;
    }
    void aFirmwareUpdateThatChangesTheSettingsIsNoticedAndUndone() {
        QFETCH(bool, changesSettings);
        const ImageFile image(QStringLiteral("1.0.1"), 2500);
        KeeperRig rig(image.path());
        rig.indicator().installs = QStringLiteral("1.0.1");
        const auto original = rig.indicator().settings;
        if (changesSettings) {
            // Returning nullopt leaves the command to the usual script, so the install still goes
            // through. The settings change as it begins, after the backup was made.
            rig.indicator().override = [&rig](const QString& command) -> std::optional<Answer> {
                if (command == QStringLiteral("fw install")) {
                    rig.indicator().settings.brightness = 31;
                    rig.indicator().settings.colorGreen = QStringLiteral("#FFFFFF");
                }
                return std::nullopt;
            };
        }

        QVERIFY(rig.connect());
        // Nothing here starts the update: connecting with a firmware image at hand does.
        QVERIFY(rig.updateSettled());
        QCOMPARE(rig.store().updateFailure(), std::nullopt);
        QCOMPARE(rig.store().identity()->fw, QStringLiteral("1.0.1"));
        const auto kept = rig.backups();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].record.reason, QStringLiteral("before firmware 1.0.1"));
        QCOMPARE(kept[0].record.config, original);

        if (!changesSettings) {
            QCOMPARE(rig.keeper.changedByUpdate(), std::nullopt);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig.keeper.changedByUpdate().has_value(), patience);
        // What is held are the settings from before the update, ready to be put back, not those
        // the new firmware left.
        QCOMPARE(rig.keeper.changedByUpdate()->config, original);

        const auto restored = outcomeOf(rig.keeper.restoreChangedByUpdate());
        QTRY_VERIFY_WITH_TIMEOUT(restored->done, patience);
        QVERIFY(restored->value.value_or(false));
        QCOMPARE(rig.indicator().settings, original);
        // Restoring has to save as well as apply, or the next restart would undo it.
        QCOMPARE(rig.indicator().count(QStringLiteral("save")), 1);
        QCOMPARE(rig.store().storedConfig(), std::optional(original));
        QCOMPARE(rig.keeper.changedByUpdate(), std::nullopt);
    }

    void aFailedUpdateRaisesNoWarning() {
        const ImageFile image(QStringLiteral("1.0.1"), 2500);
        KeeperRig rig(image.path());
        rig.indicator().override = [](const QString& command) -> std::optional<Answer> {
            if (command.startsWith(QStringLiteral("fw data"))) {
                return Answer::say({QStringLiteral("fw error: crc mismatch")});
            }
            return std::nullopt;
        };
        QVERIFY(rig.connect());
        QVERIFY(rig.updateSettled());
        QVERIFY(rig.store().updateFailure().has_value());
        // The backup is made before the transfer, so it exists although the first data chunk was
        // refused.
        QCOMPARE(rig.backups().size(), 1);
        QCOMPARE(rig.keeper.changedByUpdate(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SettingsKeeperTest)
#include "SettingsKeeperTest.moc"
