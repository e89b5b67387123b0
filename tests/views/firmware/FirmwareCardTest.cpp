// The firmware card over a scripted indicator: its lines for each firmware state, verdict and
// failure, the describeSlot texts, and its two buttons.
#include "views/firmware/FirmwareCard.h"
#include "store/DeviceStore.h"
#include "support/CardPictures.h"
#include "support/EventCounter.h"
#include "support/ScriptedIndicator.h"
#include "support/TaskOutcome.h"
#include "views/firmware/FirmwareTexts.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/style/Button.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

constexpr int patience = 10000; // ms
const QString portPath = QStringLiteral("/dev/ttyACM0");

// What the card shows, top to bottom: paragraphs as their text ("(bad) " in front of those in the
// failure colour), the status list as "term | value", buttons as "[label]".
QStringList shownLines(const FirmwareCard& panel) {
    QStringList lines;
    const auto describe = [&](QWidget* widget) {
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false
        // throughout in the tests that never show the card on screen.
        if (widget->isHidden()) {
            return;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // The class property holds several names separated by spaces; splitting it makes "bad"
            // match as a whole name only.
            const bool bad = label->property("class").toString().split(u' ').contains(u"bad");
            lines.append((bad ? QStringLiteral("(bad) ") : QString()) + label->text());
        } else if (widget->objectName() == u"firmwareStatusList") {
            // The grid's items come in pairs in the order they were added, a term and then its
            // value. The bound i + 1 < count() leaves out a last item without a partner.
            auto* grid = widget->layout();
            for (int i = 0; i + 1 < grid->count(); i += 2) {
                lines.append(qobject_cast<QLabel*>(grid->itemAt(i)->widget())->text() +
                             QStringLiteral(" | ") +
                             qobject_cast<QLabel*>(grid->itemAt(i + 1)->widget())->text());
            }
        } else if (auto* button = widget->findChild<Button*>()) {
            // findChild() searches below the widget, so the button is expected inside a wrapper of
            // its own in the card's body. What is listed depends on the wrapper being hidden, not
            // the button.
            lines.append(u'[' + button->text() + u']');
        }
    };
    auto* body = panel.bodyLayout();
    for (int i = 0; i < body->count(); ++i) {
        if (auto* widget = body->itemAt(i)->widget()) {
            describe(widget);
        }
    }
    return lines;
}

// The order of the arguments is not the order of the lines: the backup comes second here but third
// in the answer, after the state. All four are strings, so the compiler would not notice a swap.
QStringList fwInfo(const QString& running, const QString& golden, const QString& state, const QString& boot) {
    return {QStringLiteral("fw running: ") + running, QStringLiteral("fw state: ") + state,
            QStringLiteral("fw golden: ") + golden, QStringLiteral("fw staged: none"),
            QStringLiteral("fw boot: ") + boot};
}

const QString developmentKeyNote = QStringLiteral("Signed with the development key: anyone can build an "
                                                  "image this unit accepts. Production units are built "
                                                  "with a key that is not in the repository.");

// The key is not the development one and the minimum security of 1 admits an image of security 1,
// so this line adds no note and no refusal to a card.
const QString managedProduction =
    QStringLiteral("version=1.0 minsecurity=1 key=production managed=yes pending=no chunk=1024");

// A store over a scripted indicator whose "fw info" answer the test gives (none: an indicator
// without the update system), with a built-in 1.0.1 of security version 1 or none.
struct Rig {
    // Without lines the override passes "fw info" on and the indicator answers as one without the
    // update system. With lines, the answer stays the same for the whole test, even after a
    // command that would change the status.
    Rig(std::optional<QStringList> firmwareLines, bool withImage)
        : image(withImage ? std::make_unique<ImageFile>(QStringLiteral("1.0.1"), 2500) : nullptr)
        , scripted(image ? image->path() : QStringLiteral("/nonexistent/none.qfw")) {
        auto& indicator = *scripted.indicator;
        indicator.hasFirmwareStatus = firmwareLines.has_value();
        // The lines are captured by value, since the constructor's parameter is gone when the
        // commands arrive. std::nullopt leaves a command to the indicator's usual answer.
        indicator.override = [firmwareLines](const QString& command) -> std::optional<Answer> {
            if (command == u"fw info" && firmwareLines) {
                return Answer::say(*firmwareLines);
            }
            return std::nullopt;
        };
    }

    DeviceStore& store() const { return *scripted.store; }
    ScriptedIndicator& indicator() const { return *scripted.indicator; }
    // Runs the event loop until the task is over. False stands for a connection that failed as
    // well as one not finished within the patience.
    bool connect() const {
        const auto outcome = outcomeOf(scripted.store->connect(portPath));
        return QTest::qWaitFor([&] { return outcome->done; }, patience) && outcome->value.value_or(false);
    }
    // The store does not have the image at once. Tests wait for it before they connect, as the
    // verdict depends on whether there is an image to install; with none there is nothing to wait
    // for.
    bool imageLoaded() const { return !image || scripted.store->bundledFirmware().has_value(); }

    // Declared before scripted, whose initialiser reads it: members are built in this order and
    // destroyed in the reverse, so the file also outlasts the store that was given its path.
    std::unique_ptr<ImageFile> image;
    ScriptedStore scripted;
};

} // namespace

// The usual course here is to build a Rig and a card, wait for the image, connect, then wait until
// the card's lines match. The card is built while the store is still disconnected, so the lines it
// ends with come from following the store's changes.
class FirmwareCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        english_ = std::make_unique<MessageCatalogue>(MessageCatalogue::english);
        english_->install();
    }

    void describesSlots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<FirmwareSlot>("slot");
        QTest::addColumn<QString>("text");

        // 193060 / 1024 is 188.5, shown as 189. The fields are presence, version, security
        // version, size in bytes and a problem.
        const FirmwareSlot present{true, QStringLiteral("1.0.1"), 1, 193060, std::nullopt};
        QTest::newRow("present") << "en" << present << "v1.0.1 (security 1, 189 KiB)";
        QTest::newRow("present, French") << "fr" << present << "v1.0.1 (sécurité 1, 189 Kio)";
        // 2 MiB are 2048 KiB; the comma comes from the number format of the language.
        QTest::newRow("thousands grouped")
            << "en" << FirmwareSlot{true, QStringLiteral("2.0"), 3, 1048576 * 2, std::nullopt}
            << "v2.0 (security 3, 2,048 KiB)";
        QTest::newRow("empty with a problem")
            << "en" << FirmwareSlot{false, {}, 0, 0, QStringLiteral("bad signature")}
            << "none — bad signature";
        // The problem is the indicator's own wording and is passed on untranslated.
        QTest::newRow("empty with a problem, French")
            << "fr" << FirmwareSlot{false, {}, 0, 0, QStringLiteral("bad signature")}
            << "aucun — bad signature";
        QTest::newRow("empty") << "en" << FirmwareSlot{} << "none";
        QTest::newRow("empty, French") << "fr" << FirmwareSlot{} << "aucun";
    }

    void describesSlots() {
        QFETCH(QString, language);
        QFETCH(FirmwareSlot, slot);
        QFETCH(QString, text);
        const MessageCatalogue catalogue(language);
        catalogue.install();
        QCOMPARE(describeSlot(slot, catalogue), text);
    }

    void notConnectedShowsOnlyTheNote() {
        Rig rig(std::nullopt, false);
        FirmwareCard panel(rig.store());
        QCOMPARE(panel.title(), QStringLiteral("Firmware"));
        QCOMPARE(shownLines(panel), QStringList{QStringLiteral("Connect a device to see its firmware.")});
    }

    void linesByStateAndDecision_data() {
        QTest::addColumn<std::optional<QStringList>>("firmware");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("lines");

        // Older than the built-in 1.0.1, so an update would be due; the rows with this version
        // show what stands in its way.
        const auto running = QStringLiteral("version=0.0.9 security=1 size=193060");
        const auto confirmed = QStringLiteral("confirmed trials=0/3");

        // An indicator that refuses "fw info" gets two lines: what the missing status means and
        // why no update follows.
        QTest::newRow("no firmware status")
            << std::optional<QStringList>() << true << "en"
            << QStringList{
                   QStringLiteral(
                       "This device does not report a firmware state — it runs a build from before the "
                       "update system, and has to be updated once over BOOTSEL."),
                   QStringLiteral("No automatic update: this device runs a firmware from before the "
                                  "update system.")};
        // The device asks for security 2 at least and the built-in image has 1, so the update is
        // refused before it starts. Nothing went wrong on the device, yet the line has the failure
        // colour.
        QTest::newRow("refused by security floor 2")
            << std::optional(fwInfo(running, QStringLiteral("none"), confirmed,
                                    QStringLiteral("version=1.0 minsecurity=2 key=production managed=yes "
                                                   "pending=no chunk=1024")))
            << true << "en"
            << QStringList{
                   QStringLiteral("Installed | v0.0.9 (security 1, 189 KiB)"),
                   QStringLiteral("Backup | none"),
                   QStringLiteral("(bad) Not updating: the device has installed security version 2 and "
                                  "will not accept this image's 1. The device is working normally.")};
        QTest::newRow("refused, French")
            << std::optional(fwInfo(running, QStringLiteral("none"), confirmed,
                                    QStringLiteral("version=1.0 minsecurity=2 key=production managed=yes "
                                                   "pending=no chunk=1024")))
            << true << "fr"
            << QStringList{
                   QStringLiteral("Installé | v0.0.9 (sécurité 1, 189 Kio)"),
                   QStringLiteral("Sauvegarde | aucun"),
                   QStringLiteral("(bad) Mise à jour impossible : l'appareil a installé la version de "
                                  "sécurité 2 et n'acceptera pas la version 1 de cette image. L'appareil "
                                  "fonctionne normalement.")};
        // Three things at once: no image to install, the note on the development key, and a trial
        // still running with its button. The empty backup shows up again in the trial's text as
        // "restores none".
        QTest::newRow("trial with an empty backup, development key")
            << std::optional(fwInfo(QStringLiteral("version=1.0.1 security=1 size=4096"),
                                    QStringLiteral("none"), QStringLiteral("trial trials=1/3"),
                                    QStringLiteral("version=1.0 minsecurity=1 key=development managed=yes "
                                                   "pending=no chunk=1024")))
            << false << "en"
            << QStringList{
                   QStringLiteral("Installed | v1.0.1 (security 1, 4 KiB)"),
                   QStringLiteral("Backup | none"),
                   QStringLiteral("No automatic update: this app does not ship a firmware image."),
                   QStringLiteral("Signed with the development key: anyone can build an image this unit "
                                  "accepts. Production units are built with a key that is not in the "
                                  "repository."),
                   QStringLiteral("The running image has not reported itself healthy yet. If it never "
                                  "does, the device restores none on its own. It confirms itself after a "
                                  "minute of normal operation, so this button is only needed if you want "
                                  "to settle it now."),
                   QStringLiteral("[Keep this firmware]")};
        // The reason in brackets behind "none" becomes the problem of an empty slot, printed
        // behind a dash.
        QTest::newRow("current, backup gone with a reason")
            << std::optional(fwInfo(QStringLiteral("version=1.0.1 security=1 size=193060"),
                                    QStringLiteral("none (erased by the last update)"), confirmed,
                                    managedProduction))
            << true << "en"
            << QStringList{QStringLiteral("Installed | v1.0.1 (security 1, 189 KiB)"),
                           QStringLiteral("Backup | none — erased by the last update"),
                           QStringLiteral("Up to date — nothing to install.")};
        // 1.2.0 is above the built-in 1.0.1: a newer firmware counts as up to date and is not
        // taken back to the older one.
        QTest::newRow("newer than the built-in image, with a backup")
            << std::optional(fwInfo(QStringLiteral("version=1.2.0 security=1 size=1024"),
                                    QStringLiteral("version=1.0.1 security=1 size=193060"), confirmed,
                                    managedProduction))
            << true << "en"
            << QStringList{QStringLiteral("Installed | v1.2.0 (security 1, 1 KiB)"),
                           QStringLiteral("Backup | v1.0.1 (security 1, 189 KiB)"),
                           QStringLiteral("Up to date — nothing to install.")};
        QTest::newRow("not started by the bootloader")
            << std::optional(
                   fwInfo(running, QStringLiteral("none"), confirmed,
                          QStringLiteral(
                              "version=1.0 minsecurity=1 key=production managed=no pending=no chunk=1024")))
            << true << "en"
            << QStringList{
                   QStringLiteral("Installed | v0.0.9 (security 1, 189 KiB)"),
                   QStringLiteral("Backup | none"),
                   QStringLiteral("No automatic update: this device was not started by its bootloader, "
                                  "so it cannot be updated.")};
    }

    void linesByStateAndDecision() {
        QFETCH(std::optional<QStringList>, firmware);
        QFETCH(bool, withImage);
        QFETCH(QString, language);
        QFETCH(QStringList, lines);

        const MessageCatalogue catalogue(language);
        catalogue.install();
        Rig rig(firmware, withImage);
        FirmwareCard panel(rig.store());
        panel.setLocale(catalogue.numberLocale());
        QTRY_VERIFY_WITH_TIMEOUT(rig.imageLoaded(), patience);
        QVERIFY(rig.connect());
        QTRY_COMPARE_WITH_TIMEOUT(shownLines(panel), lines, patience);
        // None of the rows starts an update, so the store must not be blocking for one.
        QVERIFY(!rig.store().updateBlocking());
    }

    // A status that was not read says nothing of the firmware: neither the note nor the verdict of
    // a firmware older than the update system shows, while it is read or after its read failed.
    void unreadStatusSaysNothing_data() {
        // An empty optional means silence in this test, unlike in linesByStateAndDecision(), where
        // it stands for an indicator without the update system, which does answer.
        QTest::addColumn<std::optional<QStringList>>("answer");
        QTest::newRow("no answer") << std::optional<QStringList>();
        QTest::newRow("another command's reply")
            << std::optional(QStringList{QStringLiteral("dba: 55.0 dBA")});
        // One of the five lines that fwInfo() writes; a good beginning alone does not make a
        // status.
        QTest::newRow("cut short") << std::optional(
            QStringList{QStringLiteral("fw running: version=0.0.9 security=1 size=193060")});
    }

    void unreadStatusSaysNothing() {
        QFETCH(const std::optional<QStringList>, answer);
        auto timing = quickStoreTiming();
        // Shortens the time the store waits for the status, so the silent row gives up after 300
        // ms.
        timing.channel.firmwareInfo = std::chrono::milliseconds(300);
        const ImageFile image(QStringLiteral("1.0.1"), 2500);
        ScriptedStore scripted(image.path(), timing);
        // Just "fw info" is spoilt; the rest gets the usual answers, so connecting itself
        // succeeds.
        scripted.indicator->override = [answer](const QString& command) -> std::optional<Answer> {
            if (command != u"fw info") {
                return std::nullopt;
            }
            return answer ? Answer::say(*answer) : Answer::silence();
        };
        auto& store = *scripted.store;
        FirmwareCard panel(store);
        QTRY_VERIFY_WITH_TIMEOUT(store.bundledFirmware().has_value(), patience);

        const auto connected = outcomeOf(store.connect(portPath));
        QTRY_COMPARE_WITH_TIMEOUT(store.state(), ConnectionState::Connected, patience);
        QTRY_COMPARE_WITH_TIMEOUT(shownLines(panel), QStringList(), patience);
        // The state can turn to Connected before the connect task is over, so the check above can
        // meet the card while the status is still being read; from here on the read has failed.
        QTRY_VERIFY_WITH_TIMEOUT(connected->done, patience);
        QCOMPARE(connected->value, std::optional(true));
        QVERIFY(!store.firmwareKnown());
        QCOMPARE(store.firmware(), std::nullopt);
        QCOMPARE(store.update(), std::nullopt);
        // Gives late changes of the store time to reach the card, which must still show nothing.
        QTest::qWait(50);
        QCOMPARE(shownLines(panel), QStringList());

        // Read again once the indicator answers: now a refusal does mean an old firmware.
        scripted.indicator->override = {};
        scripted.indicator->hasFirmwareStatus = false;
        const auto refreshed = outcomeOf(store.refreshFirmware());
        QTRY_VERIFY_WITH_TIMEOUT(refreshed->done, patience);
        QVERIFY(store.firmwareKnown());
        // The indicator now refuses the command, which is an answer: the status counts as known
        // and the card shows the note and the verdict, two lines.
        QTRY_COMPARE_WITH_TIMEOUT(shownLines(panel).size(), 2, patience);
    }

    void keepThisFirmware() {
        Rig rig(fwInfo(QStringLiteral("version=1.0.1 security=1 size=4096"), QStringLiteral("none"),
                       QStringLiteral("trial trials=1/3"), managedProduction),
                false);
        FirmwareCard panel(rig.store());
        QVERIFY(rig.connect());
        auto* keep = panel.findChild<Button*>(QStringLiteral("keepThisFirmware"));
        // isVisibleTo() asks whether the button would show if the card did; the card itself is
        // never shown in this test.
        QTRY_VERIFY_WITH_TIMEOUT(keep->isVisibleTo(&panel), patience);
        QCOMPARE(keep->variant(), Button::Variant::Default);
        QCOMPARE(keep->toolTip(), QStringLiteral("Stop the countdown and keep the running firmware"));
        QVERIFY(keep->isEnabled());

        // The indicator takes its time: the button waits, disabled, while the store is busy.
        auto& transport = *rig.scripted.transport;
        // The command stays in the transport, which stretches the busy time for as long as the
        // checks need it.
        transport.setHoldWrites(true);
        QTest::mouseClick(keep, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rig.store().busy(), patience);
        QTRY_VERIFY_WITH_TIMEOUT(!keep->isEnabled(), patience);
        // New writes must pass again before the held one is completed, because "fw info" follows
        // the confirmation and would otherwise be held in its turn.
        transport.setHoldWrites(false);
        transport.completeHeldWrites();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.store().busy(), patience);
        // The scripted status says trial even after the confirmation, so the button does not
        // vanish but becomes usable again.
        QTRY_VERIFY_WITH_TIMEOUT(keep->isEnabled(), patience);
        // The first four commands belong to connecting. After them come the confirmation and a
        // fresh read of the status, and nothing else.
        QCOMPARE(rig.indicator().heardWithoutPolls().mid(4),
                 (QStringList{QStringLiteral("fw confirm"), QStringLiteral("fw info")}));
    }

    // The store changes with every reading, and the card shows no reading: it sets nothing again.
    void aReadingLeavesTheCardAlone() {
        Rig rig(fwInfo(QStringLiteral("version=1.0.1 security=1 size=4096"), QStringLiteral("none"),
                       QStringLiteral("trial trials=1/3"), managedProduction),
                false);
        int readings = 0;
        auto& indicator = rig.indicator();
        // The capture copies the Rig's override before the assignment replaces it, so
        // firmware(command) still gives the trial status and does not call itself.
        indicator.override = [&readings, firmware = indicator.override](const QString& command) {
            if (command == u"dba") {
                ++readings;
                // The level runs through seven values from 40.0 to 47.8, starting 41.3, 42.6, so
                // two readings in a row differ and the store really has something new.
                return std::optional(
                    Answer::say({QStringLiteral("dba: %1 dBA").arg(40 + readings % 7 * 1.3, 0, 'f', 1)}));
            }
            return firmware(command);
        };
        FirmwareCard panel(rig.store());
        QVERIFY(rig.connect());
        auto* keep = panel.findChild<Button*>(QStringLiteral("keepThisFirmware"));
        // Connecting changes the store and the card as well; the count may begin only when that is
        // over.
        QTRY_VERIFY_WITH_TIMEOUT(
            keep->isVisibleTo(&panel) && rig.store().firmwareKnown() && !rig.store().busy(), patience);
        const auto lines = shownLines(panel);

        const QSignalSpy changes(&rig.store(), &DeviceStore::changed);
        // Qt sends this event on each setToolTip(), even with the same text, so it gives away a
        // card that sets its parts again without a visible difference.
        const EventCounter told(QEvent::ToolTipChange);
        const int before = readings;
        // Four readings and four changes: enough chances for the card to react, and proof that the
        // store did report them.
        QTRY_VERIFY_WITH_TIMEOUT(readings >= before + 4 && changes.count() >= 4, patience);
        QCOMPARE(told.of(keep), 0);
        QCOMPARE(shownLines(panel), lines);
    }

    void failedUpdateAndRetry() {
        // The indicator's usual status: 0.0.9, development key, and 1.0.1 once it has installed it.
        Rig rig(std::nullopt, true);
        // A Rig without lines switches the status off; turned on again here, the indicator gives
        // its own, which follows the installed version where fixed lines would not.
        rig.indicator().hasFirmwareStatus = true;
        // Shared between the test and the copy of the lambda the indicator keeps, so clearing it
        // later changes the answers without a new override.
        auto failing = std::make_shared<bool>(true);
        rig.indicator().override = [failing](const QString& command) -> std::optional<Answer> {
            if (command.startsWith(u"fw begin") && *failing) {
                return Answer::say({QStringLiteral("fw error: image too large")});
            }
            return std::nullopt;
        };
        FirmwareCard panel(rig.store());
        QTRY_VERIFY_WITH_TIMEOUT(rig.imageLoaded(), patience);
        QVERIFY(rig.connect());
        // The update starts by itself after connecting. The words behind "fw error: " become the
        // reason in the failure line, and the retry stands directly below it.
        const QStringList failed{
            QStringLiteral("Installed | v0.0.9 (security 1, 4 KiB)"), QStringLiteral("Backup | none"),
            QStringLiteral("(bad) Could not update to v1.0.1: image too large. The device is "
                           "still running its previous firmware and is safe to use."),
            QStringLiteral("[Retry update]"), developmentKeyNote};
        QTRY_COMPARE_WITH_TIMEOUT(shownLines(panel), failed, patience);
        auto* retry = panel.findChild<Button*>(QStringLiteral("retryUpdate"));
        QCOMPARE(retry->variant(), Button::Variant::Primary);
        QVERIFY(retry->isEnabled());

        // Disabled while another operation holds the indicator.
        auto& transport = *rig.scripted.transport;
        transport.setHoldWrites(true);
        [[maybe_unused]] auto refreshing = rig.store().refreshFirmware();
        QTRY_VERIFY_WITH_TIMEOUT(!retry->isEnabled(), patience);
        transport.setHoldWrites(false);
        transport.completeHeldWrites();
        QTRY_VERIFY_WITH_TIMEOUT(retry->isEnabled(), patience);

        // A retry takes the failure line away at once; this time the update goes through.
        *failing = false;
        // After the update the indicator reports this version, so the update counts as taken;
        // updateThatDidNotTake() leaves it unset.
        rig.indicator().installs = QStringLiteral("1.0.1");
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shownLines(panel).contains(failed[2]), patience);
        // value_or() gives a default progress while there is none, so that the phase can be read
        // throughout the wait.
        QTRY_COMPARE_WITH_TIMEOUT(rig.store().update().value_or(FirmwareUpdateProgress{}).phase,
                                  UpdatePhase::Done, patience);
        QTRY_VERIFY_WITH_TIMEOUT(
            shownLines(panel).contains(QStringLiteral("Up to date — nothing to install.")), patience);
    }

    // "Retry update" hides the failure line and the retry at once, but their room stays while the
    // update it starts runs, so what lies below does not move; the outcome comes back in place.
    void retryKeepsThePlace() {
        Rig rig(std::nullopt, true);
        rig.indicator().hasFirmwareStatus = true;
        // Refuses every time, so the retry fails as the first try did and its outcome comes back
        // to the same place.
        rig.indicator().override = [](const QString& command) -> std::optional<Answer> {
            if (command.startsWith(u"fw begin")) {
                return Answer::say({QStringLiteral("fw error: image too large")});
            }
            return std::nullopt;
        };
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* panel = new FirmwareCard(rig.store(), &page);
        auto* below = new QLabel(QStringLiteral("below"), &page);
        layout->addWidget(panel);
        layout->addWidget(below);
        // Takes up the spare height, so the label's position depends on the card's height alone.
        layout->addStretch(1);
        page.resize(560, 600);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(rig.imageLoaded(), patience);
        QVERIFY(rig.connect());
        auto* retry = panel->findChild<Button*>(QStringLiteral("retryUpdate"));
        QTRY_VERIFY_WITH_TIMEOUT(retry->isVisible() && retry->isEnabled(), patience);
        const int place = below->y();

        // Holding the writes keeps the second update from failing, so there is time to measure
        // with the line and the button hidden.
        rig.scripted.transport->setHoldWrites(true);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!retry->isVisible() && rig.store().update().has_value(), patience);
        // Layouts react to posted events; the wait lets a shift happen if there is to be one.
        QTest::qWait(20);
        QCOMPARE(below->y(), place);
        rig.scripted.transport->setHoldWrites(false);
        rig.scripted.transport->completeHeldWrites();
        QTRY_VERIFY_WITH_TIMEOUT(retry->isVisible() && !rig.store().busy(), patience);
        QCOMPARE(below->y(), place);
    }

    // An update that did not take: the indicator came back from the restart on its previous image.
    // The card says so, in the failure colour, with the version it kept and a retry; saved in both
    // themes and languages (firmware-kept-*.png) for a look.
    void updateThatDidNotTake_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        const auto english =
            QStringLiteral("(bad) The update to v1.0.1 did not take: the device restarted with its "
                           "previous firmware v0.0.9. It is safe to use.");
        const auto french =
            QStringLiteral("(bad) La mise à jour vers la v1.0.1 n'a pas pris : l'appareil a "
                           "redémarré avec son firmware précédent v0.0.9. Il reste utilisable.");
        QTest::newRow("light-en") << "light"
                                  << "en" << english;
        QTest::newRow("dark-en") << "dark"
                                 << "en" << english;
        QTest::newRow("light-fr") << "light"
                                  << "fr" << french;
        QTest::newRow("dark-fr") << "dark"
                                 << "fr" << french;
    }

    void updateThatDidNotTake() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QString, text);
        applyTheme(*qApp, theme);
        const MessageCatalogue catalogue(language);
        catalogue.install();
        Rig rig(std::nullopt, true);
        rig.indicator().hasFirmwareStatus = true;
        // With no override the update runs to its end, and installs is not set, so the indicator
        // restarts with 0.0.9 still.
        rig.indicator().override = {};
        QWidget page;
        // The card takes over its parent's locale, so it needs no setLocale() of its own.
        page.setLocale(catalogue.numberLocale());
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        auto* panel = new FirmwareCard(rig.store(), &page);
        layout->addWidget(panel);
        QTRY_VERIFY_WITH_TIMEOUT(rig.imageLoaded(), patience);
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.store().updateFailure().has_value() && !rig.store().busy(), patience);
        const auto lines = shownLines(*panel);
        QVERIFY2(lines.contains(text), qPrintable(lines.join(u'\n')));
        auto* retry = panel->findChild<Button*>(QStringLiteral("retryUpdate"));
        QVERIFY(retry->isVisibleTo(panel) && retry->isEnabled());
        QCOMPARE(lines.at(lines.indexOf(text) + 1), u'[' + retry->text() + u']');
        // heightForWidth() is -1 when nothing in the layout depends on the width; then the size
        // hint serves.
        page.resize(560, page.heightForWidth(560) > 0 ? page.heightForWidth(560) : page.sizeHint().height());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(testing::savePicture(page.grab().toImage(), QStringLiteral("firmware-kept")));
    }

    // The card in two states (a trial on the development key; a failed update), in both themes and
    // languages and at two window widths, saved into the build folder (firmware-*.png) for a look.
    void pictures_data() { testing::addPictureRows({QStringLiteral("trial"), QStringLiteral("failed")}); }

    void pictures() {
        QFETCH(QString, state);
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(int, width);
        applyTheme(*qApp, theme);
        const MessageCatalogue catalogue(language);
        catalogue.install();
        const bool trial = state == u"trial";
        // The trial gets no image and so no update. The other state runs 0.0.9 with the built-in
        // 1.0.1 at hand, so an update starts and is refused below.
        Rig rig(
            fwInfo(QStringLiteral("version=0.0.9 security=1 size=193060"),
                   trial ? QStringLiteral("none (erased)")
                         : QStringLiteral("version=0.0.8 security=1 size=1048576"),
                   trial ? QStringLiteral("trial trials=1/3") : QStringLiteral("confirmed trials=0/3"),
                   trial ? QStringLiteral("version=1.0 minsecurity=1 key=development managed=yes pending=no "
                                          "chunk=1024")
                         : managedProduction),
            !trial);
        if (!trial) {
            // The Rig's override is kept and called for the rest, or "fw info" would lose its
            // scripted answer.
            const auto answers = rig.indicator().override;
            rig.indicator().override = [answers](const QString& command) -> std::optional<Answer> {
                if (command.startsWith(u"fw begin")) {
                    return Answer::say({QStringLiteral("fw error: image too large")});
                }
                return answers(command);
            };
        }
        QWidget page;
        page.setLocale(catalogue.numberLocale());
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(20, 16, 20, 16);
        auto* panel = new FirmwareCard(rig.store(), &page);
        layout->addWidget(panel);
        QTRY_VERIFY_WITH_TIMEOUT(rig.imageLoaded(), patience);
        QVERIFY(rig.connect());
        auto* button = panel->findChild<Button*>(trial ? QStringLiteral("keepThisFirmware")
                                                       : QStringLiteral("retryUpdate"));
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisibleTo(panel) && !rig.store().busy(), patience);
        page.resize(width, 10);
        page.resize(width,
                    page.heightForWidth(width) > 0 ? page.heightForWidth(width) : page.sizeHint().height());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto picture = testing::pictureAsFirstShown(page);
        QVERIFY(testing::savePicture(picture, QStringLiteral("firmware")));

        const auto colours = ThemePalette::forTheme(theme);
        const auto at = [&](const QWidget* widget, QPoint point) {
            return picture.pixelColor(widget->mapTo(&page, point));
        };
        QCOMPARE(at(panel, {4, panel->height() - 4}), colours.surface);
        // Three pixels in from the corner is the button's own ground, clear of its label. The
        // trial's button is of the default variant, the retry of the primary one, hence the two
        // colours.
        QCOMPARE(at(button, {3, 3}), trial ? colours.secondSurface : colours.accent);
        // Terms at their natural width, values 14 pixels beside them, rows 4 apart.
        const auto* term = panel->findChild<QLabel*>(QStringLiteral("installedTerm"));
        const auto* value = panel->findChild<QLabel*>(QStringLiteral("installedValue"));
        const auto* backupTerm = panel->findChild<QLabel*>(QStringLiteral("backupTerm"));
        // The values start beside the wider of the two terms, and which one that is depends on the
        // language: Installed in English, Sauvegarde in French.
        QCOMPARE(value->x() - (std::max(term->x() + term->sizeHint().width(),
                                        backupTerm->x() + backupTerm->sizeHint().width())),
                 14);
        QCOMPARE(backupTerm->y() - (term->y() + term->height()), 4);
        QCOMPARE(term->font().pixelSize(), 13);
    }

private:
    std::unique_ptr<MessageCatalogue> english_;
};

QTEST_MAIN(FirmwareCardTest)
#include "FirmwareCardTest.moc"
