/*
 * Runs firmware updates from a DeviceStore against a scripted indicator and checks the commands
 * sent, the progress reported and the state left behind. Most tests build an UpdateRig, script how
 * the indicator misbehaves, connect, and wait until the automatic attempt has settled before they
 * look at the store. The script has to be in place before connecting, because connecting is what
 * sets the automatic attempt off. Later tests turn automatic updates off and start the procedure
 * themselves, through the store or through a FirmwareUpdate object. The indicator's list of heard
 * commands is the shared record that the counts and the order checks read.
 */
#include "store/FirmwareUpdate.h"
#include "store/DeviceStore.h"
#include "support/ScriptedIndicator.h"
#include "support/TaskOutcome.h"

#include <QTest>
#include <QTimer>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Upper limit of each single wait. The waits return as soon as their condition holds, so a large
// value costs time only when a test fails.
constexpr int patience = 10000; // ms
// Splits into 1024 + 1024 + 452 bytes, so the last chunk is a short one. everyStep() and the chunk
// counts in chunkSizeFromTheStatus_data() are worked out from 2500 and must change with it.
constexpr qsizetype payloadBytes = 2500;

const QString portPath = QStringLiteral("/dev/ttyACM0");
// Has no full stop at the end because it is compared with the failure's reason. The error banner
// is the same text with a full stop added.
const QString noComeback = QStringLiteral(
    "the device did not come back after rebooting. It restores the previous firmware by itself if "
    "the new one does not start; reconnect once it has");

// A store whose built-in image is a 2500-byte 1.0.1, over an indicator running 0.0.9 that boots
// 1.0.1 when told to install it.
struct UpdateRig {
    UpdateRig()
        : file(QStringLiteral("1.0.1"), payloadBytes)
        , rig(file.path()) {
        rig.indicator->installs = QStringLiteral("1.0.1");
        // The signal also announces changes that have nothing to do with the update, so a report
        // equal to the last one is dropped. An empty update() is skipped as well, which means the
        // list keeps the final report after the store has cleared its own.
        QObject::connect(rig.store.get(), &DeviceStore::changed, rig.store.get(), [this] {
            const auto update = rig.store->update();
            if (update && (progress.isEmpty() || progress.last() != *update)) {
                progress.append(*update);
            }
        });
    }

    DeviceStore& store() { return *rig.store; }
    ScriptedIndicator& indicator() { return *rig.indicator; }
    // Matches by prefix because "fw begin" and "fw data" carry arguments. Commands that the script
    // leaves unanswered count too, and the count runs over the whole life of the rig, across
    // reconnects.
    int count(const QString& prefix) const {
        int found = 0;
        for (const auto& command : rig.indicator->heard) {
            found += command.startsWith(prefix) ? 1 : 0;
        }
        return found;
    }
    // True only if the task ended in time and its result is true; a timeout, a missing result and
    // a refusal all give false. An automatic update may still be ahead when this returns, hence
    // the separate wait for settled().
    bool connect() {
        const auto outcome = outcomeOf(rig.store->connect(portPath));
        return QTest::qWaitFor([&] { return outcome->done; }, patience) && outcome->value.value_or(false);
    }
    // The automatic attempt has ended one way or the other.
    bool settled() const {
        // Being idle is not enough: the store is also idle before the attempt starts, when there
        // is neither a failure nor a Done. A result left from an earlier attempt satisfies this
        // too, so tests that start a second attempt first check that the old failure is gone or
        // wait for the second "fw begin".
        const auto& store = *rig.store;
        return !store.busy() &&
               (store.updateFailure() || (store.update() && store.update()->phase == UpdatePhase::Done));
    }

    // Must stay above rig: members are initialised in declaration order and rig takes this file's
    // path. Destruction runs the other way round, so the file object also outlives the store.
    ImageFile file;
    ScriptedStore rig;
    QList<FirmwareUpdateProgress> progress;
};

// Every report of a whole update of the rig's image, chunk by chunk.
QList<FirmwareUpdateProgress> everyStep() {
    // The first report comes before any chunk is through, then one follows each chunk: 0, 1024,
    // 2048 and, with the last 452 bytes, 2500. Installing keeps the full count, and the phases
    // after it carry no byte counts.
    return {{UpdatePhase::Uploading, 0, payloadBytes},
            {UpdatePhase::Uploading, 1024, payloadBytes},
            {UpdatePhase::Uploading, 2048, payloadBytes},
            {UpdatePhase::Uploading, 2500, payloadBytes},
            {UpdatePhase::Installing, payloadBytes, payloadBytes},
            {UpdatePhase::Reconnecting, 0, 0},
            {UpdatePhase::Confirming, 0, 0},
            {UpdatePhase::Done, 0, 0}};
}

// Fails the n-th "fw data" (from 1) with `answer`.
ScriptedIndicator::Override failChunk(ScriptedIndicator& indicator, int chunk, Answer answer) {
    // The number is found by counting the "fw data" commands heard so far, including the one being
    // answered, so the indicator has to record a command before it asks the override. The count is
    // not reset by a new attempt: after a failure at chunk 2, the first chunk of a retry is number
    // 3 and passes. The indicator is held by reference and must outlive the function.
    return [&indicator, chunk, answer](const QString& command) -> std::optional<Answer> {
        if (!command.startsWith(QStringLiteral("fw data "))) {
            // An empty result leaves the command to the indicator's normal answer.
            return std::nullopt;
        }
        int seen = 0;
        for (const auto& heard : indicator.heard) {
            seen += heard.startsWith(QStringLiteral("fw data ")) ? 1 : 0;
        }
        return seen == chunk ? std::optional(answer) : std::nullopt;
    };
}

} // namespace

// Each test builds its own rig, so no state passes from one to the next. A slot named with _data
// fills the table for the test of the same name, which then runs once per row. The class is
// declared in a source file, so the .moc include at the end is needed for its meta-object code.
class FirmwareUpdateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void updatesByItself() {
        UpdateRig rig;
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        auto& store = rig.store();
        QCOMPARE(store.updateFailure(), std::nullopt);
        // A finished update stays visible as Done, whereas a failed one leaves update() empty and
        // fills updateFailure().
        QCOMPARE(store.update(), std::optional(FirmwareUpdateProgress{UpdatePhase::Done, 0, 0}));
        QCOMPARE(store.state(), ConnectionState::Connected);
        QCOMPARE(store.firmware()->running.version, QStringLiteral("1.0.1"));
        QCOMPARE(store.identity()->fw, QStringLiteral("1.0.1"));
        QCOMPARE(store.updateDecision().kind, UpdateKind::Current);
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.expectingReboot());
        QVERIFY(!store.updateBlocking());

        // The exact conversation is rebuilt from the image: one "fw data" per chunk with its
        // base64 text and checksum. After the restart the store reads identity, configuration and
        // status again before it confirms, and reads the status once more afterwards.
        const auto image = rig.file.image();
        QStringList expected{QStringLiteral("fw begin ") + image.headerBase64};
        for (const auto& chunk : chunkFirmware(image.payload, 1024)) {
            expected.append(QStringLiteral("fw data %1 %2").arg(chunk.base64, chunk.crcHex));
        }
        expected << QStringLiteral("fw end") << QStringLiteral("fw install") << QString()
                 << QStringLiteral("id") << QStringLiteral("get config") << QStringLiteral("fw info")
                 << QStringLiteral("fw confirm") << QStringLiteral("fw info");
        const auto heard = rig.indicator().heardWithoutPolls();
        // Starts at "fw begin", which cuts off the reads made by the first connect.
        QCOMPARE(heard.mid(heard.indexOf(expected.first())), expected);

        const auto phases = everyStep();
        // Coalesced notifications may merge neighbours; whatever is seen comes in this order.
        qsizetype next = 0;
        for (const auto& seen : std::as_const(rig.progress)) {
            // The search starts behind the previous match, so a report that repeats or goes back
            // is not found and fails the test. For example, after Installing at index 4 the search
            // goes on from 5, and a late Uploading report would give -1.
            const auto at = phases.indexOf(seen, next);
            QVERIFY2(at >= 0, qPrintable(updatePhaseName(seen.phase)));
            next = at + 1;
        }
        // The loop accepts gaps, even at the end, so the final Done needs a check of its own.
        QCOMPARE(rig.progress.last(), phases.last());

        // The indicator is current now; evaluating again starts nothing.
        store.retryUpdate();
        // No signal says that an attempt will not start. The test lets the link reach its tenth
        // battery poll instead and then counts the "fw begin" commands.
        QTRY_VERIFY_WITH_TIMEOUT(rig.indicator().count(QStringLiteral("battery")) >= 10, patience);
        QCOMPARE(rig.count(QStringLiteral("fw begin")), 1);
    }

    void failedUpload_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("reason");
        QTest::newRow("checksum mismatch") << false << QStringLiteral("chunk checksum mismatch");
        // The placeholder is filled in by the test, because the command that times out contains
        // the second chunk's data and checksum.
        QTest::newRow("chunk times out") << true << QStringLiteral("timed out waiting for \"%1\"");
    }

    void failedUpload() {
        QFETCH(bool, silent);
        QFETCH(QString, reason);
        UpdateRig rig;
        // Failing the second chunk rather than the first puts the error in the middle of a running
        // upload. The scripted line starts with "fw error: ", which the expected reason no longer
        // has.
        rig.indicator().override = failChunk(
            rig.indicator(), 2,
            silent ? Answer::silence() : Answer::say({QStringLiteral("fw error: chunk checksum mismatch")}));
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        auto& store = rig.store();
        // Index 1 is the chunk that failChunk() calls number 2. The 1024 has to match the chunk
        // size the store used, or the quoted command would differ.
        const auto secondChunk = chunkFirmware(rig.file.image().payload, 1024).at(1);
        const auto expectedReason =
            silent ? reason.arg(QStringLiteral("fw data %1 %2").arg(secondChunk.base64, secondChunk.crcHex))
                   : reason;
        QCOMPARE(store.updateFailure(),
                 std::optional(FirmwareUpdateFailure{QStringLiteral("1.0.1"), expectedReason}));
        QCOMPARE(store.update(), std::nullopt);
        QCOMPARE(store.state(), ConnectionState::Connected);
        QVERIFY(!store.expectingReboot());
        // The link is still up in both rows, so the abort reaches the indicator even when the
        // chunk itself went unanswered. Two data commands and no "fw end" show that the upload
        // stopped at the failed chunk.
        QCOMPARE(rig.count(QStringLiteral("fw abort")), 1);
        QCOMPARE(rig.count(QStringLiteral("fw data")), 2);
        QCOMPARE(rig.count(QStringLiteral("fw end")), 0);
        QCOMPARE(rig.count(QStringLiteral("fw install")), 0);
        // The status was read again after the failure.
        QCOMPARE(rig.indicator().heardWithoutPolls().last(), QStringLiteral("fw info"));

        // One automatic attempt per indicator and image, until the user retries.
        rig.indicator().override = {};
        // With the override gone a new attempt would succeed, so a count that stays at one means
        // that none was started.
        QTRY_VERIFY_WITH_TIMEOUT(rig.indicator().count(QStringLiteral("battery")) >= 10, patience);
        QCOMPARE(rig.count(QStringLiteral("fw begin")), 1);
        store.retryUpdate();
        // The old failure has to go at once, before the new attempt has sent anything; otherwise
        // the settled() wait below would be satisfied by the first attempt.
        QCOMPARE(store.updateFailure(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(rig.count(QStringLiteral("fw begin")), 2, patience);
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        QCOMPARE(store.updateFailure(), std::nullopt);
        QCOMPARE(store.firmware()->running.version, QStringLiteral("1.0.1"));
    }

    void linkLostDuringUpload() {
        UpdateRig rig;
        // An unanswered second chunk holds the upload at a known point, so the link can be closed
        // while a command is pending.
        rig.indicator().override = failChunk(rig.indicator(), 2, Answer::silence());
        QVERIFY(rig.connect());
        QTRY_COMPARE_WITH_TIMEOUT(rig.count(QStringLiteral("fw data")), 2, patience);
        rig.rig.transport->signalClosed(QStringLiteral("/dev/ttyACM0 disconnected: unplugged"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        auto& store = rig.store();
        // Two texts describe the same event: the failure gives the short reason of the interrupted
        // command, while the error banner keeps the transport's own message.
        QCOMPARE(store.updateFailure(), std::optional(FirmwareUpdateFailure{QStringLiteral("1.0.1"),
                                                                            QStringLiteral("disconnected")}));
        QCOMPARE(store.error(), std::optional(QStringLiteral("/dev/ttyACM0 disconnected: unplugged")));
        QCOMPARE(store.state(), ConnectionState::Disconnected);
        QCOMPARE(store.update(), std::nullopt);
        // The abort fails at once on the dropped channel: nothing more reaches the wire.
        QCOMPARE(rig.count(QStringLiteral("fw abort")), 0);

        // Reconnecting after a lost link keeps the failure and starts no new attempt.
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.indicator().count(QStringLiteral("battery")) >= 10, patience);
        QCOMPARE(rig.count(QStringLiteral("fw begin")), 1);
        QVERIFY(store.updateFailure().has_value());
    }

    void indicatorThatNeverComesBack() {
        UpdateRig rig;
        // The port then refuses to open after the restart, until a test lifts that with
        // setOpenFailure(std::nullopt). The store goes on looking until its deadline and only then
        // reports the failure.
        rig.indicator().comesBack = false;
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        auto& store = rig.store();
        // The failure's third field, the version the indicator kept, stays empty here: nothing
        // could be read after the restart. comesBackOnTheOldVersion() shows it filled.
        QCOMPARE(store.updateFailure(),
                 std::optional(FirmwareUpdateFailure{QStringLiteral("1.0.1"), noComeback}));
        QCOMPARE(store.update(), std::nullopt);
        QCOMPARE(store.state(), ConnectionState::Disconnected);
        QVERIFY(!store.expectingReboot());
        // The banner says what happened and what to do, not the last look's "cannot open".
        QCOMPARE(store.error(), std::optional(noComeback + u'.'));
    }

    // The status kept from the indicator that never came back is not taken for that of another
    // one plugged in afterwards, even while the new one's own status is still on its way.
    void anotherIndicatorAfterOneThatNeverCameBack() {
        UpdateRig rig;
        rig.indicator().comesBack = false;
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        QVERIFY(rig.store().firmware().has_value());
        // This is the status read before the install. Applied to the next indicator, it would call
        // for an update that one does not need.
        QCOMPARE(rig.store().firmware()->running.version, QStringLiteral("0.0.9"));

        // The second indicator differs in its id and already runs the built-in version, so any
        // update started for it could only come from the kept status.
        rig.indicator().id = QStringLiteral("0123456789ABCDEF");
        rig.indicator().runningVersion = QStringLiteral("1.0.1");
        // Its status never arrives: the kept one is all the store could go by.
        rig.indicator().override = [](const QString& command) -> std::optional<Answer> {
            return command == QStringLiteral("fw info") ? std::optional(Answer::silence()) : std::nullopt;
        };
        rig.rig.transport->setOpenFailure(std::nullopt);
        auto& store = rig.store();
        // Without this flag the checks below could pass simply because the store had not yet
        // decided anything for the new connection.
        bool evaluatedWhileConnected = false;
        // The trigger is evaluated just before the store announces a batch of changes.
        QObject::connect(&store, &DeviceStore::changed, &store, [&] {
            evaluatedWhileConnected = evaluatedWhileConnected || store.state() == ConnectionState::Connected;
        });
        // The rig's own connect() returns only when the task has ended. The state to check is the
        // one in between, connected but with "fw info" still unanswered, so the task is started
        // here and left pending.
        const auto connected = outcomeOf(store.connect(portPath));
        QTRY_VERIFY_WITH_TIMEOUT(evaluatedWhileConnected, patience);
        QCOMPARE(store.identity()->id, QStringLiteral("0123456789ABCDEF"));
        QCOMPARE(store.firmware(), std::nullopt);
        QCOMPARE(store.update(), std::nullopt);
        QVERIFY(!store.busy());
    }

    // An indicator that drops off the link once it has accepted the image, before its answer to
    // "fw install" arrives, is restarting into the new image: the store waits for it and confirms it
    // as after an answered install, with no banner and no failure.
    void restartsBeforeAnsweringInstall_data() {
        QTest::addColumn<QString>("dropsAfter");
        QTest::addColumn<int>("delay"); // ms after the command is heard
        // The 5 ms let the answer to "fw end" arrive, so the link drops after the image was
        // accepted. In the other row 0 ms means the next turn of the event loop, right after "fw
        // install" was heard.
        QTest::newRow("right after fw end") << QStringLiteral("fw end") << 5;
        QTest::newRow("while answering fw install") << QStringLiteral("fw install") << 0;
    }

    void restartsBeforeAnsweringInstall() {
        QFETCH(QString, dropsAfter);
        QFETCH(int, delay);
        UpdateRig rig;
        auto& indicator = rig.indicator();
        auto* transport = rig.rig.transport;
        // Ties the timer to this scope. A failed check returns from the test early, and destroying
        // the context then cancels a pending shot that would otherwise use references to locals
        // that are gone.
        QObject context;
        indicator.override = [&](const QString& command) -> std::optional<Answer> {
            if (command == dropsAfter) {
                QTimer::singleShot(delay, &context, [&] {
                    // The scripted install does not run when its command is met with silence, so
                    // the new version is set by hand. It has to be set before the link closes, so
                    // that the store finds it on reconnecting.
                    indicator.runningVersion = QStringLiteral("1.0.1");
                    transport->signalClosed(QStringLiteral("/dev/ttyACM0 disconnected: device rebooted"));
                });
            }
            // Stays silent in both rows, so the store cannot owe its success to an answered
            // install.
            return command == QStringLiteral("fw install") ? std::optional(Answer::silence()) : std::nullopt;
        };
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        auto& store = rig.store();
        QCOMPARE(store.updateFailure(), std::nullopt);
        QCOMPARE(store.update()->phase, UpdatePhase::Done);
        QCOMPARE(store.state(), ConnectionState::Connected);
        QCOMPARE(store.firmware()->running.version, QStringLiteral("1.0.1"));
        QCOMPARE(indicator.count(QStringLiteral("fw confirm")), 1);
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.expectingReboot());
        QCOMPARE(store.updateDecision().kind, UpdateKind::Current);
    }

    // A failure shown for the indicator never says it kept its previous firmware while the status
    // read from it says it runs the new one.
    void failureGivesWayToTheStatusRead() {
        UpdateRig rig;
        rig.indicator().comesBack = false;
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        auto& store = rig.store();
        QVERIFY(store.updateFailure().has_value());

        // It came back after all, later, running the new image.
        rig.rig.transport->setOpenFailure(std::nullopt);
        QVERIFY(rig.connect());
        // No wait is needed, since connecting ends only after the status has been read. The
        // failure was about 1.0.1, and reading 1.0.1 as the running version contradicts it, so it
        // is dropped.
        QCOMPARE(store.firmware()->running.version, QStringLiteral("1.0.1"));
        QCOMPARE(store.updateFailure(), std::nullopt);
    }

    // The indicator came back from the restart on its previous image: the update failed, says so
    // with the version it kept, is not confirmed, and is not tried again until the user retries.
    void comesBackOnTheOldVersion() {
        UpdateRig rig;
        // With nothing to install, the indicator restarts normally but still reports 0.0.9.
        rig.indicator().installs.reset();
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        auto& store = rig.store();
        QCOMPARE(store.update(), std::nullopt);
        QCOMPARE(store.updateFailure(),
                 std::optional(FirmwareUpdateFailure{
                     QStringLiteral("1.0.1"),
                     QStringLiteral("the device restarted with its previous firmware v0.0.9"),
                     QStringLiteral("0.0.9")}));
        QCOMPARE(store.state(), ConnectionState::Connected);
        QCOMPARE(rig.indicator().count(QStringLiteral("fw confirm")), 0);
        // By version alone the indicator is still due for an update. Only the recorded failure
        // keeps the store from uploading, restarting and failing again in a loop.
        QCOMPARE(store.updateDecision().kind, UpdateKind::Update);
        QVERIFY(!store.busy());
        QTRY_VERIFY_WITH_TIMEOUT(rig.indicator().count(QStringLiteral("battery")) >= 10, patience);
        QCOMPARE(rig.count(QStringLiteral("fw begin")), 1);

        store.retryUpdate();
        QCOMPARE(store.updateFailure(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(rig.count(QStringLiteral("fw begin")), 2, patience);
        // The indicator still has nothing to install, so this attempt is not expected to succeed.
        // The wait only lets it end before the rig is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
    }

    void disconnectAllowsANewAttempt() {
        UpdateRig rig;
        rig.indicator().override =
            failChunk(rig.indicator(), 1, Answer::say({QStringLiteral("fw error: flash write failed")}));
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        QCOMPARE(rig.store().updateFailure()->reason, QStringLiteral("flash write failed"));
        rig.indicator().override = {};

        // A disconnect that was asked for clears the failure and, with it, the limit of one
        // automatic attempt, so connecting again is enough and retryUpdate() is not called. A lost
        // link keeps both, as linkLostDuringUpload() checks.
        const auto disconnected = outcomeOf(rig.store().disconnect());
        QTRY_VERIFY_WITH_TIMEOUT(disconnected->done, patience);
        QCOMPARE(rig.store().updateFailure(), std::nullopt);
        QVERIFY(rig.connect());
        QTRY_COMPARE_WITH_TIMEOUT(rig.count(QStringLiteral("fw begin")), 2, patience);
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        QCOMPARE(rig.store().updateFailure(), std::nullopt);
    }

    void chunkSizeFromTheStatus_data() {
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("chunks");
        // 2500 bytes make four chunks of 512 and one of 452, five in all. A reported 0 cannot be
        // used as a size, so the default of 1024 applies and gives three.
        QTest::newRow("512") << 512 << 5;
        QTest::newRow("0 means 1024") << 0 << 3;
    }

    void chunkSizeFromTheStatus() {
        QFETCH(int, reported);
        QFETCH(int, chunks);
        UpdateRig rig;
        rig.indicator().chunkBytes = reported;
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        QCOMPARE(rig.store().updateFailure(), std::nullopt);
        QCOMPARE(rig.count(QStringLiteral("fw data")), chunks);
    }

    void noStatusNoUpdate() {
        UpdateRig rig;
        // Without a status the running version is unknown and there is nothing to compare the
        // built-in image with. The store stays connected, gives the reason in its decision and
        // sends no firmware command that would change anything.
        rig.indicator().hasFirmwareStatus = false;
        QVERIFY(rig.connect());
        QCOMPARE(rig.store().firmware(), std::nullopt);
        QCOMPARE(rig.store().updateDecision().reason->code, UpdateReasonCode::PreUpdateFirmware);
        QTRY_VERIFY_WITH_TIMEOUT(rig.indicator().count(QStringLiteral("battery")) >= 10, patience);
        QCOMPARE(rig.count(QStringLiteral("fw begin")), 0);
        QCOMPARE(rig.store().update(), std::nullopt);
    }

    void failedConfirmationStillEndsDone() {
        UpdateRig rig;
        rig.indicator().override = [](const QString& command) -> std::optional<Answer> {
            return command == QStringLiteral("fw confirm")
                       ? std::optional(Answer::say({QStringLiteral("fw error: nothing on trial")}))
                       : std::nullopt;
        };
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.settled(), patience);
        QCOMPARE(rig.store().update()->phase, UpdatePhase::Done);
        QCOMPARE(rig.store().updateFailure(), std::nullopt);
        // The new image is already running, so a refused confirmation does not turn the update
        // into a failure; it appears only as an error. The status is still read afterwards, which
        // a refused confirmFirmware() outside an update does not do.
        QCOMPARE(rig.store().error(), std::optional(QStringLiteral("nothing on trial")));
        QCOMPARE(rig.indicator().heardWithoutPolls().last(), QStringLiteral("fw info"));
    }

    void operationsWithoutChannel() {
        UpdateRig rig;
        const auto update = outcomeOf(rig.store().runFirmwareUpdate(rig.file.image()));
        QTRY_VERIFY_WITH_TIMEOUT(update->done, patience);
        // The outer optional says that the task delivered a result, the inner one holds the error
        // text. An empty inner value would mean success.
        QCOMPARE(update->value, std::optional(std::optional(QStringLiteral("no device is connected"))));
        const auto confirm = outcomeOf(rig.store().confirmFirmware());
        QTRY_VERIFY_WITH_TIMEOUT(confirm->done, patience);
        QVERIFY(rig.indicator().heard.isEmpty());
        QCOMPARE(rig.store().update(), std::nullopt);
        QVERIFY(!rig.store().busy());
    }

    void confirmAndRefresh() {
        ScriptedStore rig; // no built-in image: nothing runs by itself
        const auto connected = outcomeOf(rig.store->connect(portPath));
        QTRY_VERIFY_WITH_TIMEOUT(connected->done, patience);
        // Drops the commands sent while connecting, so that the list below can be compared whole.
        rig.indicator->heard.clear();
        // Changed without the store's knowledge: it can report 0.1.0 only if it reads the status
        // again after confirming.
        rig.indicator->runningVersion = QStringLiteral("0.1.0");
        const auto confirm = outcomeOf(rig.store->confirmFirmware());
        QTRY_VERIFY_WITH_TIMEOUT(confirm->done, patience);
        QCOMPARE(rig.indicator->heardWithoutPolls(),
                 (QStringList{QStringLiteral("fw confirm"), QStringLiteral("fw info")}));
        QCOMPARE(rig.store->firmware()->running.version, QStringLiteral("0.1.0"));
        QVERIFY(!rig.store->busy());

        rig.indicator->override = [](const QString& command) -> std::optional<Answer> {
            return command == QStringLiteral("fw confirm")
                       ? std::optional(Answer::say({QStringLiteral("fw error:")}))
                       : std::nullopt;
        };
        rig.indicator->heard.clear();
        const auto refused = outcomeOf(rig.store->confirmFirmware());
        QTRY_VERIFY_WITH_TIMEOUT(refused->done, patience);
        // Nothing follows the prefix, so the whole line is shown instead of an empty message.
        QCOMPARE(rig.store->error(), std::optional(QStringLiteral("fw error:")));
        QCOMPARE(rig.indicator->heardWithoutPolls(), QStringList{QStringLiteral("fw confirm")});

        rig.indicator->runningVersion = QStringLiteral("0.2.0");
        const auto refresh = outcomeOf(rig.store->refreshFirmware());
        QTRY_VERIFY_WITH_TIMEOUT(refresh->done, patience);
        // A refresh that succeeds also clears the error left by the refused confirmation.
        QCOMPARE(rig.store->error(), std::nullopt);
        QCOMPARE(rig.store->firmware()->running.version, QStringLiteral("0.2.0"));
    }

    // The command-line tool changes the firmware only when asked: the store then leaves an
    // outdated indicator as it is, and updates it on request.
    void automaticUpdatesOff() {
        UpdateRig rig;
        auto& store = rig.store();
        // Has to come before connecting, which would otherwise start the attempt.
        store.setAutomaticUpdates(false);
        QVERIFY(rig.connect());
        // The decision needs both the built-in image and the indicator's status. Waiting for both
        // makes sure that the missing update is due to the setting and not to missing input.
        QTRY_VERIFY_WITH_TIMEOUT(store.bundledFirmware() && store.firmwareKnown(), patience);
        QTRY_VERIFY_WITH_TIMEOUT(rig.indicator().count(QStringLiteral("battery")) >= 10, patience);
        QCOMPARE(store.updateDecision().kind, UpdateKind::Update);
        QCOMPARE(rig.count(QStringLiteral("fw begin")), 0);
        QCOMPARE(store.update(), std::nullopt);

        const auto update = outcomeOf(store.runFirmwareUpdate(*store.bundledFirmware()));
        QTRY_VERIFY_WITH_TIMEOUT(update->done, patience);
        QVERIFY2(update->value && !*update->value, qPrintable(update->value->value_or(QString())));
        QCOMPARE(store.firmware()->running.version, QStringLiteral("1.0.1"));
        QCOMPARE(rig.count(QStringLiteral("fw begin")), 1);
    }

    void abortUpdate_data() {
        QTest::addColumn<bool>("whileUploading");
        QTest::addColumn<int>("aborts");
        QTest::addColumn<int>("installs");
        // During the upload the indicator is told to abort and hears neither "fw end" nor "fw
        // install". Once it is restarting the image has been handed over, so only the waiting ends
        // and no abort is sent.
        QTest::newRow("while uploading") << true << 1 << 0;
        QTest::newRow("while waiting for the restart") << false << 0 << 1;
    }

    void abortUpdate() {
        QFETCH(bool, whileUploading);
        QFETCH(int, aborts);
        QFETCH(int, installs);
        UpdateRig rig;
        auto& store = rig.store();
        store.setAutomaticUpdates(false);
        // Keeps the Reconnecting phase going long enough for the second row to abort in it.
        rig.indicator().comesBack = false;
        const auto abortIn = whileUploading ? UpdatePhase::Uploading : UpdatePhase::Reconnecting;
        QObject::connect(&store, &DeviceStore::changed, &store, [&store, abortIn] {
            if (store.update() && store.update()->phase == abortIn &&
                (abortIn != UpdatePhase::Uploading || store.update()->done > 0)) {
                store.abortUpdate();
            }
        });
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(store.bundledFirmware().has_value(), patience);
        const auto update = outcomeOf(store.runFirmwareUpdate(*store.bundledFirmware()));
        QTRY_VERIFY_WITH_TIMEOUT(update->done, patience);
        QCOMPARE(update->value, std::optional(std::optional(QStringLiteral("update aborted"))));
        QCOMPARE(rig.count(QStringLiteral("fw abort")), aborts);
        QCOMPARE(rig.count(QStringLiteral("fw end")), installs);
        QCOMPARE(rig.count(QStringLiteral("fw install")), installs);
        QCOMPARE(store.update(), std::nullopt);
        QVERIFY(!store.busy());
        QVERIFY(!store.expectingReboot());
    }

    // The procedure on its own, as a command-line session drives it: every step reported in order,
    // and the point of no return passed with "fw install".
    void drivenDirectly() {
        UpdateRig rig;
        auto& store = rig.store();
        // Keeps the store from starting an update of its own beside the one driven here.
        store.setAutomaticUpdates(false);
        QVERIFY(rig.connect());
        FirmwareUpdate update(store, rig.file.image());
        QList<FirmwareUpdateProgress> reported;
        QList<bool> noReturn;
        // These reports come straight from the procedure and are not merged like the store's
        // notifications, so the whole list can be compared. The flag is read inside the handler to
        // catch its value at the moment of each report.
        QObject::connect(&update, &FirmwareUpdate::progressed, &update,
                         [&](const FirmwareUpdateProgress& progress) {
                             reported.append(progress);
                             noReturn.append(update.pastPointOfNoReturn());
                         });
        const auto outcome = outcomeOf(update.run());
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
        QVERIFY2(outcome->value && !*outcome->value, outcome->describe());
        const auto phases = everyStep();
        QCOMPARE(reported, phases);
        // The four upload reports can still be taken back. The flag is already set when Installing
        // is reported, and it stays set to the end.
        QCOMPARE(noReturn, (QList<bool>{false, false, false, false, true, true, true, true}));
        QCOMPARE(update.progress(), phases.last());
        QCOMPARE(store.update(), std::optional(phases.last()));
        QCOMPARE(store.firmware()->running.version, QStringLiteral("1.0.1"));
        QCOMPARE(rig.count(QStringLiteral("fw confirm")), 1);
        QVERIFY(!store.busy());
    }

    // Past "fw install" nothing can be taken back: a cancel ends the waiting, but an indicator that
    // is back at the next look is checked and confirmed all the same.
    void cancelPastThePointOfNoReturnStillConfirms() {
        UpdateRig rig;
        auto& store = rig.store();
        store.setAutomaticUpdates(false);
        // Back before the store's first look after its pause.
        rig.indicator().rebootDelay = 0ms;
        QVERIFY(rig.connect());
        FirmwareUpdate update(store, rig.file.image());
        QObject::connect(&update, &FirmwareUpdate::progressed, &update,
                         [&](const FirmwareUpdateProgress& progress) {
                             // The Installing report comes with the point of no return already
                             // passed, so this cancel is too late to withdraw the image.
                             if (progress.phase == UpdatePhase::Installing) {
                                 update.cancel();
                             }
                         });
        const auto outcome = outcomeOf(update.run());
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
        // The cancel is remembered, yet the run ends without a failure because the indicator was
        // back at the next look. In abortUpdate() it does not come back, and the same kind of
        // cancel ends as "update aborted".
        QVERIFY2(outcome->value && !*outcome->value, outcome->describe());
        QVERIFY(update.cancelled());
        QCOMPARE(rig.count(QStringLiteral("fw abort")), 0);
        QCOMPARE(rig.count(QStringLiteral("fw confirm")), 1);
        QCOMPARE(store.firmware()->running.version, QStringLiteral("1.0.1"));
        QCOMPARE(store.update(), std::optional(FirmwareUpdateProgress{UpdatePhase::Done, 0, 0}));
    }

    // The store goes while the update waits for the restart: the update ends at its next step,
    // with nothing to report and nothing touched.
    void storeDestroyedUnderADirectUpdate() {
        UpdateRig rig;
        rig.store().setAutomaticUpdates(false);
        rig.indicator().comesBack = false;
        QVERIFY(rig.connect());
        FirmwareUpdate update(rig.store(), rig.file.image());
        const auto outcome = outcomeOf(update.run());
        QTRY_VERIFY_WITH_TIMEOUT(update.progress().phase == UpdatePhase::Reconnecting, patience);
        // From here on rig.store() must not be called, as it would dereference an empty pointer.
        // The update object outlives the store and has to notice that by itself.
        rig.rig.store.reset();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
        QVERIFY2(outcome->value && !*outcome->value, outcome->describe());
    }

    void updateNeedsAConnection() {
        UpdateRig rig;
        FirmwareUpdate update(rig.store(), rig.file.image());
        const auto outcome = outcomeOf(update.run());
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
        QCOMPARE(outcome->value->value().reason, QStringLiteral("no device is connected"));
        // The blank after "fw" makes the prefix cover every firmware command, so nothing was sent,
        // not even a status request.
        QCOMPARE(rig.count(QStringLiteral("fw ")), 0);
    }

    void failureReasonLosesItsFullStop_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full stop") << QStringLiteral("it has.") << QStringLiteral("it has");
        QTest::newRow("full stop and blanks") << QStringLiteral("it has. \n") << QStringLiteral("it has");
        // Blanks at the end go first, then a single full stop: "it has. \n" becomes "it has", but
        // "wait.." keeps one. The error banner adds its own full stop, so a reason that kept its
        // own would end in two.
        QTest::newRow("only one full stop") << QStringLiteral("wait..") << QStringLiteral("wait.");
        QTest::newRow("none") << QStringLiteral("chunk checksum mismatch")
                              << QStringLiteral("chunk checksum mismatch");
        QTest::newRow("inner full stop stays") << QStringLiteral("a. b ") << QStringLiteral("a. b");
    }

    void failureReasonLosesItsFullStop() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QCOMPARE(failureReason(text), reason);
    }
};

QTEST_GUILESS_MAIN(FirmwareUpdateTest)
#include "FirmwareUpdateTest.moc"
