/*
 * Drives a DeviceStore against a scripted indicator that answers text commands, then checks what
 * the store reports and which commands reached the device. Most tests build a ScriptedStore rig,
 * change the answer to chosen commands through `override`, run a store operation and compare the
 * result with the command log in `heard`. Returning nullopt from `override` leaves the indicator's
 * usual answer in place, while silence keeps a request waiting until it times out or the link
 * goes. The store works on the event loop, so outcomes are awaited with a time limit. Background
 * polls mix with the commands under test, which is why exact sequences are compared through
 * heardWithoutPolls().
 */
#include "store/DeviceStore.h"
#include "support/ScriptedIndicator.h"
#include "support/TaskOutcome.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// A limit for one wait, not an expected duration: a wait returns as soon as its condition holds.
// It must stay above the longest channel time-out a test sits through, the 5000 ms of the
// unanswered save in noPollsWhileBusy().
constexpr int patience = 10000; // ms

const QString portPath = QStringLiteral("/dev/ttyACM0");

// The path fills the first two fields and the three optional ones stay empty, so two ports built
// from the same arguments compare equal. The list comparison in listsOnlyLikelyIndicators() relies
// on that.
PortInfo port(const QString& path, bool likely) {
    return PortInfo{path, path, likely, std::nullopt, std::nullopt, std::nullopt};
}

// Connects and waits for the outcome, which the caller checks.
bool connectStore(DeviceStore& store, std::optional<QString> path = portPath) {
    // A path of nullopt is passed on as it is, for connecting without naming a port.
    const auto outcome = outcomeOf(store.connect(std::move(path)));
    // Running out of time gives the same false as a failed connect, so a false result does not
    // tell the two apart. Tests of a particular failure also look at the store's error.
    if (!QTest::qWaitFor([&] { return outcome->done; }, patience)) {
        return false;
    }
    // A task that ended without a value counts as not connected.
    return outcome->value.value_or(false);
}

} // namespace

// Runs `task` to its end as `name`, failing the test when it does not end.
#define FINISH(name, task)                                                                                   \
    const auto name = outcomeOf(task);                                                                       \
    QTRY_VERIFY_WITH_TIMEOUT(name->done, patience)

// Qt Test runs the private slots one after another, and a slot with the suffix _data supplies the
// rows for the slot it is named after. The class keeps no fields: each test builds its own store,
// so none depends on what another left behind.
class DeviceStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsOnlyLikelyIndicators() {
        ScriptedStore rig;
        rig.transport->listed =
            QList<PortInfo>{port(QStringLiteral("/dev/ttyS0"), false), port(portPath, true)};
        // The automatic listing picks the new list up.
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->ports(), QList<PortInfo>{port(portPath, true)}, patience);
        // The unlikely port is kept out of ports() but not out of allPorts(), hence one entry
        // there and two here.
        QCOMPARE(rig.store->allPorts().size(), 2);
        QCOMPARE(rig.store->canEnumerate(), true);
        QCOMPARE(rig.store->isSimulated(), false);
        QCOMPARE(rig.store->transportKind(), TransportKind::Native);
        QCOMPARE(rig.store->webSerialMissing(), false);
    }

    void connectsAndReadsEverything() {
        ScriptedStore rig;
        // Attached before the connect, so that the changes made while connecting are counted.
        QSignalSpy changes(rig.store.get(), &DeviceStore::changed);
        QVERIFY(connectStore(*rig.store));
        auto& store = *rig.store;
        QCOMPARE(store.state(), ConnectionState::Connected);
        QCOMPARE(store.portPath(), std::optional(portPath));
        QCOMPARE(store.identity(), std::optional(DeviceIdentity{rig.indicator->id, QStringLiteral("0.0.9")}));
        QCOMPARE(store.config(), std::optional(rig.indicator->settings));
        // The draft starts out equal to the settings just read. Dirty fields are the differences
        // between the two, so there are none yet.
        QCOMPARE(store.draft(), store.config());
        QVERIFY(store.dirtyFields().isEmpty());
        QCOMPARE(store.limits().averagingMax, 64);
        QVERIFY(store.firmware().has_value());
        QCOMPARE(store.firmware()->running.version, QStringLiteral("0.0.9"));
        // No built-in image here: nothing to update.
        QCOMPARE(store.updateDecision().kind, UpdateKind::Unavailable);
        // The connect exchange in its exact order, starting with an empty line. A command added to
        // that sequence has to be added here too.
        QCOMPARE(rig.indicator->heardWithoutPolls(),
                 (QStringList{QString(), QStringLiteral("id"), QStringLiteral("get config"),
                              QStringLiteral("fw info")}));
        // Connecting does not wait for a reading. The level and the battery come from later polls,
        // so both are awaited here although the connect has already ended.
        QTRY_VERIFY_WITH_TIMEOUT(store.dba().has_value(), patience);
        QCOMPARE(*store.dba(), 55.5);
        QCOMPARE(store.warmingUp(), false);
        QTRY_VERIFY_WITH_TIMEOUT(store.battery().has_value(), patience);
        QCOMPARE(store.battery()->percent, std::optional(78.5));
        QVERIFY(!changes.isEmpty());
    }

    void changesComeOncePerTurn() {
        ScriptedStore rig;
        QVERIFY(connectStore(*rig.store));
        QSignalSpy changes(rig.store.get(), &DeviceStore::changed);
        // The three calls run without a return to the event loop, so no signal has gone out by the
        // check for 0. The single signal that follows stands for all three changes, and the later
        // error has replaced the earlier one.
        rig.store->setError(QStringLiteral("one"));
        rig.store->setError(QStringLiteral("two"));
        rig.store->updateDraft({.brightness = 3});
        QCOMPARE(changes.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, patience);
        QCOMPARE(rig.store->error(), std::optional(QStringLiteral("two")));
    }

    void identifyAnsweredTheSecondTime() {
        ScriptedStore rig;
        // The log already holds the command being answered, so the count is 1 for the first id,
        // which gets silence, and 2 for the repeat, which gets the usual answer.
        rig.indicator->override = [&rig](const QString& command) -> std::optional<Answer> {
            if (command == QStringLiteral("id") && rig.indicator->count(command) == 1) {
                return Answer::silence();
            }
            return std::nullopt;
        };
        QVERIFY(connectStore(*rig.store));
        // The repeat sends the empty line again ahead of id. Five entries are enough to show both
        // attempts and the move on to the settings.
        QCOMPARE(rig.indicator->heardWithoutPolls().mid(0, 5),
                 (QStringList{QString(), QStringLiteral("id"), QString(), QStringLiteral("id"),
                              QStringLiteral("get config")}));
        // The first attempt's time-out leaves no error behind once the second succeeds.
        QCOMPARE(rig.store->error(), std::nullopt);
    }

    void linkLostWhileIdentifying() {
        ScriptedStore rig;
        rig.indicator->override = [&rig](const QString& command) -> std::optional<Answer> {
            if (command == QStringLiteral("id")) {
                // The zero timer puts the loss off to a later turn of the event loop, when the
                // command has been handled and the store is waiting for the answer. With the store
                // as context, the call is dropped if the store is gone by then.
                QTimer::singleShot(0, rig.store.get(), [&rig] {
                    rig.transport->signalClosed(portPath + QStringLiteral(" disconnected: device unplugged"));
                });
                return Answer::silence();
            }
            return std::nullopt;
        };
        QVERIFY(!connectStore(*rig.store));
        // The channel's word for the loss; nothing more asked of a link that is gone.
        QCOMPARE(rig.store->error(), std::optional(QStringLiteral("disconnected")));
        // Silence alone would bring a second id, as in identifyAnsweredTheSecondTime(). A lost
        // link ends the attempts at 1.
        QCOMPARE(rig.indicator->count(QStringLiteral("id")), 1);
        QCOMPARE(rig.store->state(), ConnectionState::Disconnected);
        QCOMPARE(rig.store->identity(), std::nullopt);
    }

    void failedConnect_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("not an indicator, twice")
            << QStringLiteral("id") << QStringList{QStringLiteral("hello")}
            << QStringLiteral("not a Quorvane device");
        // Settings that lack a field fail the connect as a whole, instead of leaving a config with
        // a gap in it.
        QTest::newRow("incomplete settings")
            << QStringLiteral("get config")
            << QStringList{QStringLiteral("thresholds (dBA): orange=60.0 red=70.0 max=80.0"),
                           QStringLiteral("colors: green=#00FF00 orange=#FF5A00 red=#FF0000 max=#FF0000"),
                           QStringLiteral("mic averaging: 36 windows (~1.0 s), range 1..64"),
                           QStringLiteral("color smoothing: 0.10 per cycle (~2.0 s fade), range 0.01..1.00")}
            << QStringLiteral("incomplete config reply (missing brightness)");
    }

    void failedConnect() {
        QFETCH(QString, command);
        QFETCH(QStringList, reply);
        QFETCH(QString, message);
        ScriptedStore rig;
        rig.indicator->override = [&](const QString& heard) -> std::optional<Answer> {
            return heard == command ? std::optional(Answer::say(reply)) : std::nullopt;
        };
        QVERIFY(!connectStore(*rig.store));
        auto& store = *rig.store;
        QCOMPARE(store.state(), ConnectionState::Disconnected);
        QCOMPARE(store.error(), std::optional(message));
        QCOMPARE(rig.transport->closeCount(), 1);
        // What was learned before the failure is dropped again. In the settings row the id had
        // been answered properly, yet no identity remains.
        QCOMPARE(store.identity(), std::nullopt);
        QCOMPARE(store.config(), std::nullopt);
        QCOMPARE(store.draft(), std::nullopt);
        QCOMPARE(store.portPath(), std::nullopt);
        // A reply that does not identify the device is given a second chance, so id is counted
        // twice in that row. Bad settings come after id has been accepted and do not restart the
        // exchange, so the count stays at 1.
        QCOMPARE(rig.indicator->count(QStringLiteral("id")), command == QStringLiteral("id") ? 2 : 1);
    }

    void portThatCannotOpen_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<ErrorKind>("kind");
        QTest::newRow("permission missing")
            << QStringLiteral("cannot open /dev/ttyACM0: Permission denied") << ErrorKind::PortAccessDenied;
        QTest::newRow("busy") << QStringLiteral("cannot open /dev/ttyACM0: Device or resource busy")
                              << ErrorKind::Other;
    }

    // The failure's kind stays with its message, and goes when the message goes.
    void portThatCannotOpen() {
        QFETCH(QString, message);
        QFETCH(ErrorKind, kind);
        ScriptedStore rig;
        rig.transport->setOpenFailure(message, kind);
        QVERIFY(!connectStore(*rig.store));
        QCOMPARE(rig.store->error(), std::optional(message));
        QCOMPARE(rig.store->errorKind(), kind);
        QCOMPARE(rig.store->state(), ConnectionState::Disconnected);
        // The port did not open, so not even the empty line of the connect exchange was sent.
        QVERIFY(rig.indicator->heard.isEmpty());

        // Setting a plain message puts the kind back to Other. Only the permission row can show
        // this, because the busy row has the kind Other before and after.
        rig.store->setError(QStringLiteral("something else"));
        QCOMPARE(rig.store->errorKind(), ErrorKind::Other);
        QVERIFY(!connectStore(*rig.store));
        QCOMPARE(rig.store->errorKind(), kind);
        rig.store->setError(std::nullopt);
        QCOMPARE(rig.store->errorKind(), ErrorKind::Other);
        // Fails once more so that an error is standing when the next connect succeeds. The success
        // itself then has to clear both message and kind.
        QVERIFY(!connectStore(*rig.store));
        rig.transport->setOpenFailure(std::nullopt);
        QVERIFY(connectStore(*rig.store));
        QCOMPARE(rig.store->error(), std::nullopt);
        QCOMPARE(rig.store->errorKind(), ErrorKind::Other);
    }

    void warmingUpKeepsTheLastReading() {
        ScriptedStore rig;
        QString level = QStringLiteral("dba: warming up...");
        // `level` is captured by reference, so assigning it further down changes the answer that
        // the next level poll gets.
        rig.indicator->override = [&level](const QString& command) -> std::optional<Answer> {
            return command == QStringLiteral("dba") ? std::optional(Answer::say({level})) : std::nullopt;
        };
        QVERIFY(connectStore(*rig.store));
        const auto& store = *rig.store;
        // A new level poll is skipped while one is waiting, so a second request means the first
        // answer has come in. Checking earlier could find the state from before any answer.
        QTRY_VERIFY_WITH_TIMEOUT(rig.indicator->count(QStringLiteral("dba")) >= 2, patience);
        QCOMPARE(store.warmingUp(), true);
        QCOMPARE(store.dba(), std::nullopt);
        level = QStringLiteral("dba: 61.2 dBA");
        QTRY_COMPARE_WITH_TIMEOUT(store.dba(), std::optional(61.2), patience);
        QCOMPARE(store.warmingUp(), false);
        level = QStringLiteral("dba: warming up...");
        QTRY_COMPARE_WITH_TIMEOUT(store.warmingUp(), true, patience);
        // The old value stays beside the warming-up mark, so dba() alone does not tell whether the
        // reading is current; warmingUp() has to be read with it.
        QCOMPARE(store.dba(), std::optional(61.2));
    }

    // A reading handed out once its link is lost would enter the lesson's history after the gap.
    void aReadingWhoseLinkIsLostBeforeItIsHandedOutIsDropped() {
        ScriptedStore rig;
        QVERIFY(connectStore(*rig.store));
        auto& store = *rig.store;
        bool changedWhileDisconnected = false;
        int readingsWhileDisconnected = 0;
        // Both handlers look at the state at the moment of the signal. A check made after the wait
        // would see the final state and could not tell in which order the signals and the loss
        // came.
        QObject::connect(&store, &DeviceStore::changed, &store, [&] {
            changedWhileDisconnected =
                changedWhileDisconnected || store.state() != ConnectionState::Connected;
        });
        QObject::connect(&store, &DeviceStore::levelPolled, &store, [&] {
            readingsWhileDisconnected += store.state() == ConnectionState::Connected ? 0 : 1;
        });
        // The port goes as soon as a level reply has been read, before the store's batch goes out.
        auto* transport = rig.transport;
        const auto stopWatching = transport->onData([transport](const QString& text) {
            // The comparison is case-sensitive: the unit in a reading such as 55.5 dBA matches,
            // the bare command word dba does not. The watcher is added after the connect, so the
            // unit in a settings reply read while connecting cannot set it off.
            if (text.contains(QStringLiteral("dBA"))) {
                transport->signalClosed(portPath + QStringLiteral(" disconnected: device unplugged"));
            }
        });
        // The reading and the state go out in one batch: once it has told of the loss, it is out.
        QTRY_VERIFY_WITH_TIMEOUT(changedWhileDisconnected, patience);
        QCOMPARE(readingsWhileDisconnected, 0);
        // onData() returned the function that ends this subscription.
        stopWatching();
    }

    void slowLevelRequestSkipsPolls() {
        ScriptedStore rig;
        QVERIFY(connectStore(*rig.store));
        rig.indicator->override = [](const QString& command) -> std::optional<Answer> {
            return command == QStringLiteral("dba") ? std::optional(Answer::silence()) : std::nullopt;
        };
        // Cleared after the override is in place, so the one level request counted next is a
        // request that got silence.
        rig.indicator->heard.clear();
        QTRY_COMPARE_WITH_TIMEOUT(rig.indicator->count(QStringLiteral("dba")), 1, patience);
        // Many poll periods pass while the level request waits (the channel allows it 2000 ms).
        QTimer periods;
        // The timer serves as a clock running at the store's own poll interval, on the same event
        // loop. Ten ticks mean that the store had about ten occasions to poll, whatever the
        // interval is set to.
        QSignalSpy elapsed(&periods, &QTimer::timeout);
        periods.start(quickStoreTiming().levelPoll);
        QTRY_VERIFY_WITH_TIMEOUT(elapsed.size() >= 10, patience);
        QCOMPARE(rig.indicator->count(QStringLiteral("dba")), 1);

        // The late answer ends the request. Had the polls queued up, their requests would now go out
        // ahead of the next operation; skipped, at most one of each kind is waiting.
        rig.indicator->override = {};
        rig.indicator->heard.clear();
        // The indicator kept silent on the waiting request, so its answer is put on the line by
        // hand, before the channel gives up on it.
        rig.transport->deliver(
            ScriptedTransport::reply(QStringLiteral("dba"), {QStringLiteral("dba: 50.0 dBA")}));
        FINISH(saved, rig.store->save());
        QCOMPARE(saved->value, std::optional(true));
        // The commands that went out ahead of save, in order.
        const auto beforeSave =
            rig.indicator->heard.mid(0, rig.indicator->heard.indexOf(QStringLiteral("save")));
        QVERIFY2(beforeSave.count(QStringLiteral("dba")) <= 1, qPrintable(beforeSave.join(u',')));
        QVERIFY2(beforeSave.count(QStringLiteral("battery")) <= 1, qPrintable(beforeSave.join(u',')));
        // The late answer said 50.0 and the indicator's usual one is 55.5, so this value can come
        // only from a fresh request: polling has resumed.
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->dba(), std::optional(55.5), patience);
    }

    void noPollsWhileBusy() {
        ScriptedStore rig;
        rig.indicator->override = [](const QString& command) -> std::optional<Answer> {
            return command == QStringLiteral("save") ? std::optional(Answer::silence()) : std::nullopt;
        };
        QVERIFY(connectStore(*rig.store));
        // Shows that polling is running before the save begins. Without this, a store that had not
        // yet started to poll would pass the counts below.
        QTRY_VERIFY_WITH_TIMEOUT(rig.indicator->count(QStringLiteral("dba")) >= 2, patience);
        const auto save = outcomeOf(rig.store->save());
        // The store is busy as soon as save() has returned its task, before the event loop runs
        // again. This is what holds off the next poll.
        QVERIFY(rig.store->busy());
        const int levelPolls = rig.indicator->count(QStringLiteral("dba"));
        const int batteryPolls = rig.indicator->count(QStringLiteral("battery"));
        // Many poll periods pass while the save waits for its answer (5000 ms allowed).
        QTimer periods;
        QSignalSpy elapsed(&periods, &QTimer::timeout);
        periods.start(quickStoreTiming().levelPoll);
        QTRY_VERIFY_WITH_TIMEOUT(elapsed.size() >= 10, patience);
        // Still waiting for the answer, so the ten periods all fell within the save.
        QVERIFY(rig.store->busy());
        // A poll queued before the save may still have gone out; no new one was sent.
        QVERIFY(rig.indicator->count(QStringLiteral("dba")) <= levelPolls + 1);
        QVERIFY(rig.indicator->count(QStringLiteral("battery")) <= batteryPolls + 1);
        QTRY_VERIFY_WITH_TIMEOUT(save->done, patience);
        // An unanswered save ends with false when its time runs out, and the busy mark goes with
        // it, so polling is not blocked for good.
        QCOMPARE(save->value, std::optional(false));
        QVERIFY(!rig.store->busy());
    }

    void dirtyFieldsInReadOrder() {
        ScriptedStore rig;
        QVERIFY(connectStore(*rig.store));
        auto& store = *rig.store;
        // Each call changes just the fields it names and keeps the earlier edits. Smoothing is
        // edited first on purpose, so that the order of editing differs from the order expected
        // below.
        store.updateDraft({.smoothing = 0.5});
        store.updateDraft({.threshRed = 75, .colorGreen = QStringLiteral("#00FF0")});
        store.updateDraft({.brightness = 16});
        // The order is that of the settings, not of the edits. Brightness is missing because 16 is
        // what the indicator already has: a field is dirty by its value, not for having been
        // touched.
        QCOMPARE(store.dirtyFields(), (QList<ConfigField>{ConfigField::ThreshRed, ConfigField::ColorGreen,
                                                          ConfigField::Smoothing}));
        // The draft keeps a colour of five digits as typed, so unfinished input is neither refused
        // nor corrected at this stage.
        QCOMPARE(store.draft()->colorGreen, QStringLiteral("#00FF0"));
    }

    void flashColourMissingGoesLast() {
        ScriptedStore rig;
        rig.indicator->override = [&rig](const QString& command) -> std::optional<Answer> {
            if (command != QStringLiteral("get config")) {
                return std::nullopt;
            }
            auto lines = rig.indicator->configLines();
            // Same line without its max colour. Unlike the missing brightness in failedConnect(),
            // this gap does not fail the connect.
            lines[1] = QStringLiteral("colors: green=#00FF00 orange=#FF5A00 red=#FF0000");
            return Answer::say(lines);
        };
        QVERIFY(connectStore(*rig.store));
        rig.store->updateDraft({.colorMax = QStringLiteral("#123456"), .smoothing = 0.5});
        // Colours normally come ahead of smoothing. The max colour was not in the settings read,
        // so it has no place in that order and follows the fields that were.
        QCOMPARE(rig.store->dirtyFields(),
                 (QList<ConfigField>{ConfigField::Smoothing, ConfigField::ColorMax}));
    }

    void updateDraftWithoutDraftDoesNothing() {
        ScriptedStore rig;
        // There is no draft before a connect, and an edit must not create one with a single field
        // filled in.
        rig.store->updateDraft({.brightness = 3});
        QCOMPARE(rig.store->draft(), std::nullopt);
        QVERIFY(rig.store->dirtyFields().isEmpty());
    }

    void applySendsDirtyFieldsAndRereads() {
        ScriptedStore rig;
        QVERIFY(connectStore(*rig.store));
        auto& store = *rig.store;
        // Put up beforehand so that the check further down shows a successful apply clearing it.
        store.setError(QStringLiteral("old banner"));
        // The values are picked to show the formatting: 62.25 goes out with one decimal as 62.3,
        // 0.125 with two as 0.13, and the colour in upper case.
        store.updateDraft({.threshOrange = 62.25, .colorRed = QStringLiteral("#aabbcc"), .smoothing = 0.125});
        rig.indicator->heard.clear();
        FINISH(applied, store.apply());
        QCOMPARE(applied->value, std::optional(true));
        QCOMPARE(
            rig.indicator->heardWithoutPolls(),
            (QStringList{QStringLiteral("set threshold orange 62.3"), QStringLiteral("set color red #AABBCC"),
                         QStringLiteral("set smoothing 0.13"), QStringLiteral("get config")}));
        QCOMPARE(store.error(), std::nullopt);
        // The draft is replaced by the settings read back. Had it kept 62.25 against the 62.3 that
        // was sent, the threshold would stay dirty after a successful apply.
        QVERIFY(store.dirtyFields().isEmpty());
        QCOMPARE(store.config()->colorRed, QStringLiteral("#AABBCC"));
        QCOMPARE(store.draft(), store.config());
        QVERIFY(!store.busy());

        // With nothing dirty, apply succeeds without sending anything, not even the request to
        // read the settings back.
        rig.indicator->heard.clear();
        FINISH(nothing, store.apply());
        QCOMPARE(nothing->value, std::optional(true));
        QVERIFY(rig.indicator->heardWithoutPolls().isEmpty());
    }

    void applyStopsAtTheRefusedField() {
        ScriptedStore rig;
        rig.indicator->override = [](const QString& command) -> std::optional<Answer> {
            if (command.startsWith(QStringLiteral("set color"))) {
                return Answer::say({QStringLiteral("usage: set color <name> #RRGGBB"),
                                    QStringLiteral("value out of range")});
            }
            return std::nullopt;
        };
        QVERIFY(connectStore(*rig.store));
        auto& store = *rig.store;
        // The colour lies between the other two in sending order, so the refusal comes with one
        // field already accepted and one still to go.
        store.updateDraft({.threshMax = 85, .colorOrange = QStringLiteral("#111111"), .brightness = 20});
        rig.indicator->heard.clear();
        FINISH(applied, store.apply());
        QCOMPARE(applied->value, std::optional(false));
        // Brightness is not sent after the refusal, but the settings are still read back. That is
        // how the store learns that the max threshold did take effect.
        QCOMPARE(rig.indicator->heardWithoutPolls(),
                 (QStringList{QStringLiteral("set threshold max 85.0"),
                              QStringLiteral("set color orange #111111"), QStringLiteral("get config")}));
        // The lines of a refusal are joined with a space into one message.
        QCOMPARE(store.error(),
                 std::optional(QStringLiteral("usage: set color <name> #RRGGBB value out of range")));
        // The refused field and the unsent one stay dirty with their edited values, ready for
        // another apply. The accepted threshold has dropped out.
        QCOMPARE(store.dirtyFields(),
                 (QList<ConfigField>{ConfigField::ColorOrange, ConfigField::Brightness}));
        QCOMPARE(store.config()->threshMax, 85.0);
        QCOMPARE(store.draft()->brightness, 20);
        QVERIFY(!store.busy());
    }

    void save_data() {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("message");
        // The message column is empty here because a confirmed save is checked for having no error
        // at all.
        QTest::newRow("confirmed") << QStringList{QStringLiteral("Saved")} << true << QString();
        QTest::newRow("refused") << QStringList{QStringLiteral("save failed"), QStringLiteral("flash busy")}
                                 << false << QStringLiteral("save failed flash busy");
    }

    void save() {
        QFETCH(QStringList, reply);
        QFETCH(bool, saved);
        QFETCH(QString, message);
        ScriptedStore rig;
        rig.indicator->override = [&](const QString& command) -> std::optional<Answer> {
            return command == QStringLiteral("save") ? std::optional(Answer::say(reply)) : std::nullopt;
        };
        QVERIFY(connectStore(*rig.store));
        FINISH(outcome, rig.store->save());
        QCOMPARE(outcome->value, std::optional(saved));
        QCOMPARE(rig.store->error(), saved ? std::nullopt : std::optional(message));
        QVERIFY(!rig.store->busy());
    }

    void saveWithoutChannel() {
        ScriptedStore rig;
        // With no connection the task still ends, with false, so a caller waiting on it is not
        // left hanging.
        FINISH(outcome, rig.store->save());
        QCOMPARE(outcome->value, std::optional(false));
        QVERIFY(rig.indicator->heard.isEmpty());
    }

    void heldColourSurvivesLostLink() {
        ScriptedStore rig;
        QVERIFY(connectStore(*rig.store));
        auto& store = *rig.store;
        FINISH(step1, store.holdColor(QStringLiteral("#102030")));
        QVERIFY(store.ledHeld());
        // Looks for the one command, because the log also holds the connect exchange and any
        // polls.
        QVERIFY(rig.indicator->heard.contains(QStringLiteral("led #102030")));

        // The store takes in the loss during this call, so the checks below need no wait. Its
        // error is the transport's full text here, whereas a loss while identifying gives the
        // channel's shorter one.
        rig.transport->signalClosed(QStringLiteral("/dev/ttyACM0 disconnected: device unplugged"));
        QCOMPARE(store.state(), ConnectionState::Disconnected);
        QCOMPARE(store.error(), std::optional(QStringLiteral("/dev/ttyACM0 disconnected: device unplugged")));
        QCOMPARE(store.identity(), std::nullopt);
        QCOMPARE(store.config(), std::nullopt);
        QCOMPARE(store.portPath(), std::nullopt);
        // Without a link the mark goes back to true, as before the first reading.
        QCOMPARE(store.warmingUp(), true);
        // The mark outlives the connection, unlike the settings and the identity. It is what makes
        // resumeLive() send led auto after the reconnect.
        QVERIFY(store.ledHeld());
        // Closing the transport is not part of the call above and follows on the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(rig.transport->closeCount(), 1, patience);

        QVERIFY(connectStore(store));
        rig.indicator->heard.clear();
        FINISH(step2, store.resumeLive());
        QVERIFY(!store.ledHeld());
        QCOMPARE(rig.indicator->heardWithoutPolls(), QStringList{QStringLiteral("led auto")});
        // The first resumeLive() cleared the mark, so a second one has nothing to release and
        // sends nothing.
        rig.indicator->heard.clear();
        FINISH(step3, store.resumeLive());
        QVERIFY(rig.indicator->heardWithoutPolls().isEmpty());
    }

    void failedHoldKeepsTheMark() {
        ScriptedStore rig;
        QVERIFY(connectStore(*rig.store));
        FINISH(step4, rig.store->holdColor(QStringLiteral("blue")));
        QCOMPARE(rig.store->error(), std::optional(QStringLiteral("not a #RRGGBB color: blue")));
        // The mark stands even though the colour was refused, so a hold that failed is still
        // treated as one to be released.
        QVERIFY(rig.store->ledHeld());
    }

    void releaseForClose_data() {
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("answers");
        QTest::newRow("held, answered") << true << true;
        QTest::newRow("held, silent indicator") << true << false;
        QTest::newRow("nothing held") << false << true;
    }

    void releaseForClose() {
        QFETCH(bool, held);
        QFETCH(bool, answers);
        ScriptedStore rig;
        // Silence applies to the release alone; the connect and the hold are answered as usual.
        rig.indicator->override = [answers](const QString& command) -> std::optional<Answer> {
            return command == QStringLiteral("led auto") && !answers ? std::optional(Answer::silence())
                                                                     : std::nullopt;
        };
        QVERIFY(connectStore(*rig.store));
        if (held) {
            FINISH(step5, rig.store->holdColor(QStringLiteral("#FF00FF")));
        }
        rig.indicator->heard.clear();
        // The silent case ends after the bound, well before the channel's own 2000 ms time-out.
        const auto released = outcomeOf(rig.store->releaseForClose());
        QTRY_VERIFY_WITH_TIMEOUT(released->done, patience);
        QCOMPARE(rig.indicator->heardWithoutPolls(),
                 held ? QStringList{QStringLiteral("led auto")} : QStringList{});
        // The mark goes in the silent case too. Closing does not depend on the indicator
        // confirming the release.
        QCOMPARE(rig.store->ledHeld(), false);
    }

    void releaseForCloseWhileDisconnected() {
        ScriptedStore rig;
        const auto released = outcomeOf(rig.store->releaseForClose());
        // Checked without a wait: with no link there is nothing to release, and the task has ended
        // by the time the call returns.
        QVERIFY(released->done);
        QVERIFY(rig.indicator->heard.isEmpty());
    }

    void disconnectReleasesAndKeepsTheBanner() {
        ScriptedStore rig;
        QVERIFY(connectStore(*rig.store));
        auto& store = *rig.store;
        FINISH(step6, store.holdColor(QStringLiteral("#FF00FF")));
        store.setError(QStringLiteral("something"));
        rig.indicator->heard.clear();
        FINISH(step7, store.disconnect());
        // The release has to go out while the link is still open, so it comes ahead of the close.
        QCOMPARE(rig.indicator->heardWithoutPolls(), QStringList{QStringLiteral("led auto")});
        QCOMPARE(store.state(), ConnectionState::Disconnected);
        // A deliberate disconnect leaves a standing message alone, whereas a successful connect
        // clears it.
        QCOMPARE(store.error(), std::optional(QStringLiteral("something")));
        QCOMPARE(store.draft(), std::nullopt);
        // Limits are not optional like the draft; they fall back to the defaults instead of
        // becoming empty.
        QCOMPARE(store.limits(), defaultLimits());
        QCOMPARE(rig.transport->closeCount(), 1);
        // Nothing is polled once disconnected.
        const int heard = rig.indicator->heard.size();
        rig.store->setError(std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(rig.store->allPorts().isEmpty() && !rig.store->error(), patience);
        QCOMPARE(rig.indicator->heard.size(), heard);
    }

    void failingListingReturnsAfterDismissal() {
        ScriptedStore rig;
        rig.transport->listed = QList<PortInfo>{port(portPath, true)};
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->ports().size(), 1, patience);
        rig.transport->listingFailure = QStringLiteral("cannot list ports: Permission denied");
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->error(),
                                  std::optional(QStringLiteral("cannot list ports: Permission denied")),
                                  patience);
        rig.store->setError(std::nullopt);
        // Dismissing takes effect at once. The failure itself persists, so the next automatic
        // listing brings the message back.
        QCOMPARE(rig.store->error(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(rig.store->error().has_value(), patience);
        // A failed listing keeps the last list that worked instead of emptying it.
        QCOMPARE(rig.store->ports().size(), 1);
    }

    void noAutomaticListingWhileConnected() {
        ScriptedStore rig;
        QVERIFY(connectStore(*rig.store));
        // The listing that follows the connect is the last one; the polls count the periods.
        const int listings = rig.transport->listings;
        // Ten battery polls show that the store stayed connected and its timers kept running, so
        // an unchanged listing count is not due to an idle event loop.
        QTRY_VERIFY_WITH_TIMEOUT(rig.indicator->count(QStringLiteral("battery")) >= 10, patience);
        QCOMPARE(rig.transport->listings, listings);
    }

    // The store knows the simulated indicator by its transport's kind alone.
    void simulatedByTheTransportsKind_data() {
        QTest::addColumn<TransportKind>("kind");
        QTest::addColumn<bool>("simulated");
        QTest::newRow("native") << TransportKind::Native << false;
        QTest::newRow("simulated") << TransportKind::Simulated << true;
        QTest::newRow("web") << TransportKind::Web << false;
    }

    void simulatedByTheTransportsKind() {
        QFETCH(TransportKind, kind);
        QFETCH(bool, simulated);
        auto owned = std::make_unique<ListingTransport>();
        // Set before the store takes the transport over, since `owned` is empty after the move.
        owned->setKind(kind);
        DeviceStore store(std::move(owned), quickStoreTiming(), QStringLiteral("/nonexistent/none.qfw"));
        QCOMPARE(store.isSimulated(), simulated);
        QCOMPARE(store.transportKind(), kind);
    }

    // Without polling the store reads the level and the battery only when asked, however short
    // the intervals.
    void noPollingWhenTurnedOff() {
        auto timing = quickStoreTiming();
        // Short intervals make a stray poll show up: at 5 ms, polling that was still on would have
        // some forty occasions within the 200 ms waited below.
        timing.levelPoll = 5ms;
        timing.batteryPoll = 5ms;
        timing.polls = false;
        ScriptedStore rig(QStringLiteral("/nonexistent/none.qfw"), timing);
        QVERIFY(connectStore(*rig.store));
        // Forty level periods at least, with the event loop running.
        QTest::qWait(200);
        // Something that must not happen gives no event to wait for, hence the fixed wait above in
        // place of a condition.
        QCOMPARE(rig.indicator->count(QStringLiteral("dba")), 0);
        QCOMPARE(rig.indicator->count(QStringLiteral("battery")), 0);
        QCOMPARE(rig.store->dba(), std::nullopt);
    }

    void transportThatCannotEnumerateIsNotListed() {
        auto owned = std::make_unique<ListingTransport>();
        owned->setCanEnumerate(false);
        owned->setKind(TransportKind::Web);
        // Taken before the move, because the store owns the transport afterwards and the test
        // still has to read its listing count.
        auto* transport = owned.get();
        ScriptedIndicator indicator(*transport);
        DeviceStore store(std::move(owned), quickStoreTiming(), QStringLiteral("/nonexistent/none.qfw"));
        // True for a web transport that cannot enumerate; listsOnlyLikelyIndicators() shows false
        // for a native one that can.
        QCOMPARE(store.webSerialMissing(), true);
        // No port is named, as there is no list to pick one from.
        QVERIFY(connectStore(store, std::nullopt));
        // Only the listing that every connect makes.
        QTRY_COMPARE_WITH_TIMEOUT(transport->listings, 1, patience);
        QTRY_VERIFY_WITH_TIMEOUT(indicator.count(QStringLiteral("battery")) >= 5, patience);
        // Still 1 after at least five battery polls, so no automatic listing was added to the one
        // made by the connect.
        QCOMPARE(transport->listings, 1);
    }
};

// Supplies a main() with a QCoreApplication, whose event loop the timers, polls and waits need,
// and asks for no display. The moc output is included below because the Q_OBJECT class is defined
// in a source file and not in a header.
QTEST_GUILESS_MAIN(DeviceStoreTest)
#include "DeviceStoreTest.moc"
