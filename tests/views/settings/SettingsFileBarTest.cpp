// The configuration card's settings files, driven as a user would: export, import, restore a
// backup, and put back the settings that a firmware update changed.
#include "views/settings/SettingsFileBar.h"

#include "settings/SettingsFile.h"
#include "simulator/SimulatedDevice.h"
#include "support/CardPictures.h"
#include "support/TaskOutcome.h"
#include "support/WindowRig.h"
#include "views/colour/ColourTestCard.h"
#include "views/firmware/FirmwareCard.h"
#include "views/level/LiveLevelCard.h"
#include "views/settings/ConfigurationCard.h"
#include "views/style/Button.h"
#include "views/style/Style.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

namespace {

// An upper bound for each wait: a wait ends as soon as its condition holds, so a high value slows
// only failing runs.
constexpr int patience = 10000; // ms

// The window with its cards, the configuration card carrying the settings files, whose file
// dialog answers with the path the test set.
struct FilesWindow {
    // The store is moved into the window, so the body must reach it through window->store() and
    // not through the parameter. A null store is passed on to makeWindow as it is.
    explicit FilesWindow(WindowRig& rig, std::unique_ptr<DeviceStore> store = nullptr)
        : window(rig.makeWindow(nullptr, std::move(store))) {
        auto& store_ = window->store();
        configuration = new ConfigurationCard(store_);
        // The callback reads chosen when the dialog would open, so a test sets the path before it
        // clicks. It captures this, so a FilesWindow must stay where it was built.
        bar = new SettingsFileBar(
            store_, window->settingsKeeper(),
            [this](QWidget*, SettingsFileBar::FileMode, const QString&) { return chosen; });
        // The bar goes into the card's head, while its status line is placed separately, as the
        // first item of the card's body.
        configuration->addHeadAction(bar);
        configuration->bodyLayout()->insertWidget(0, bar->statusLine());
        window->setCards(new LiveLevelCard(store_), configuration, new ColourTestCard(store_),
                         new FirmwareCard(store_));
        window->show();
    }

    // True only if the task ends within the patience and yields true. A timeout, or a task that
    // ends without a value, counts as false.
    bool connect(const QString& path) {
        const auto outcome = outcomeOf(window->store().connect(path));
        return QTest::qWaitFor([&] { return outcome->done; }, patience) && outcome->value.value_or(false);
    }
    // A changed stored configuration does not prove that the whole operation has ended, so tests
    // wait here after a save before they start the next step.
    bool idle() {
        return QTest::qWaitFor([&] { return !window->store().busy(); }, patience);
    }

    std::unique_ptr<MainWindow> window;
    ConfigurationCard* configuration = nullptr;
    SettingsFileBar* bar = nullptr;
    QString chosen;
};

// The file is flushed and closed when the function returns, so an import right after it reads the
// full text. A failed QVERIFY returns from this helper only, not from the calling test.
void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

// The first test talks to a simulated device at MOCK0; the others use the rig's scripted
// indicator, whose settings and received commands can be inspected. Each test builds its rig
// before its FilesWindow, so the window is destroyed first.
class SettingsFileBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerFonts(); }

    // Export, change the settings, import the file and save: the indicator holds the file's
    // settings again, read back over a new connection.
    void exportChangeImportSaveGivesTheFileBack() {
        WindowRig rig;
        FilesWindow files(rig, rig.simulatedStore());
        auto& store = files.window->store();
        QVERIFY(files.connect(QStringLiteral("MOCK0")));
        // A click on a disabled button does nothing, so the test waits for the button before
        // pressing it. The same holds for the import and save buttons below.
        QTRY_VERIFY_WITH_TIMEOUT(files.bar->exportButton()->isEnabled(), patience);

        files.chosen = rig.folder.filePath(QStringLiteral("classroom.json"));
        QTest::mouseClick(files.bar->exportButton(), Qt::LeftButton);
        // The file is read back with the store's own limits and compared with the stored
        // configuration, which is what the device holds, not with the draft.
        const auto exported = readSettingsFile(files.chosen, store.limits());
        QCOMPARE(exported.config, *store.storedConfig());
        QCOMPARE(exported.reason, QStringLiteral("manual"));
        QCOMPARE(files.bar->status(), QStringLiteral("Settings written to classroom.json."));

        // Only the two named fields change; the others stay unset in the update. Brightness 3 then
        // serves as the sign that the save has arrived.
        store.updateDraft({.colorGreen = QStringLiteral("#123456"), .brightness = 3});
        QTRY_VERIFY_WITH_TIMEOUT(files.configuration->saveButton()->isEnabled(), patience);
        QTest::mouseClick(files.configuration->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(store.storedConfig()->brightness, 3, patience);
        QVERIFY(files.idle());

        QTRY_VERIFY_WITH_TIMEOUT(files.bar->importButton()->isEnabled(), patience);
        QTest::mouseClick(files.bar->importButton(), Qt::LeftButton);
        QVERIFY2(!files.bar->statusIsProblem(), qPrintable(files.bar->status()));
        // The import fills the draft at once, without a wait, while the stored brightness is still
        // the 3 saved before.
        QCOMPARE(*store.draft(), exported.config);
        QVERIFY(files.bar->status().startsWith(QStringLiteral("Loaded classroom.json (firmware ")));
        QVERIFY(!files.bar->statusIsProblem());
        // Previewed, not sent: Save sends it.
        QCOMPARE(store.storedConfig()->brightness, 3);
        QTRY_VERIFY_WITH_TIMEOUT(files.configuration->saveButton()->isEnabled(), patience);
        QTest::mouseClick(files.configuration->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(*store.storedConfig(), exported.config, patience);
        QVERIFY(files.idle());

        // Reconnecting makes the store read the settings from the device afresh, so the last
        // comparison cannot be met by values left from the save.
        const auto gone = outcomeOf(store.disconnect());
        QTRY_VERIFY_WITH_TIMEOUT(gone->done, patience);
        QVERIFY(files.connect(QStringLiteral("MOCK0")));
        QCOMPARE(*store.config(), exported.config);
    }

    void aBadFileChangesNothingAndSaysWhy_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("status");
        // Of these values, the 80 before the last one is the averaging, beyond its limit of 64.
        // The 80 in third place is a threshold and is accepted. settingsJson writes the record
        // without refusing it, which makes it usable as a bad file.
        auto record = SettingsRecord{QDateTime::currentDateTimeUtc(),
                                     {QStringLiteral("OTHER"), QStringLiteral("1.0.1")},
                                     QStringLiteral("manual"),
                                     {60, 70, 80, QStringLiteral("#00FF00"), QStringLiteral("#FF5A00"),
                                      QStringLiteral("#FF0000"), QStringLiteral("#FF0000"), 16, 80, 0.1}};
        const auto tooLong = settingsJson(record);
        QTest::newRow("out of range")
            << QStringLiteral("en-GB") << tooLong
            << QStringLiteral("Cannot import bad.json: averaging 80 is outside 1–64. "
                              "Nothing was changed.");
        QTest::newRow("out of range, French")
            << QStringLiteral("fr-FR") << tooLong
            << QStringLiteral(
                   "Impossible d'importer bad.json : averaging 80 est hors de 1–64. Rien n'a été modifié.");
        // This row fails at parsing, before any value can be checked, so its message names no
        // field.
        QTest::newRow("not JSON") << QStringLiteral("en-GB") << QByteArray("<settings/>")
                                  << QStringLiteral(
                                         "Cannot import bad.json: it is not a Quorvane settings file. "
                                         "Nothing was changed.");
    }
    void aBadFileChangesNothingAndSaysWhy() {
        QFETCH(QString, language);
        QFETCH(QByteArray, content);
        QFETCH(QString, status);
        // The language reaches the window as a preference of the system, so the message is checked
        // through the normal choice of language.
        WindowRig rig({.preferredLanguages = {language}});
        FilesWindow files(rig);
        QVERIFY(files.connect(indicatorPath));
        // A copy, taken before the import, so that the comparison below would show any field the
        // bad file had altered.
        const auto draft = *files.window->store().draft();
        files.chosen = rig.folder.filePath(QStringLiteral("bad.json"));
        writeText(files.chosen, content);
        QTest::mouseClick(files.bar->importButton(), Qt::LeftButton);
        QCOMPARE(files.bar->status(), status);
        QVERIFY(files.bar->statusIsProblem());
        QCOMPARE(*files.window->store().draft(), draft);
        // Polls are left out of the record, and no remaining command may contain "set ": the
        // refused file must not reach the indicator either.
        QVERIFY(!rig.scripted.indicator->heardWithoutPolls().join(u'\n').contains(QStringLiteral("set ")));
    }

    void aFileFromAnotherIndicatorIsClonedWithItsSourceNamed() {
        WindowRig rig;
        FilesWindow files(rig);
        QVERIFY(files.connect(indicatorPath));
        // The record carries another indicator's name, and the fractional threshold 65.5 must
        // survive writing and reading unchanged.
        auto record = SettingsRecord{QDateTime::currentDateTimeUtc(),
                                     {QStringLiteral("ROOM-12"), QStringLiteral("1.0.1")},
                                     QStringLiteral("manual"),
                                     {55, 65.5, 90, QStringLiteral("#00FF00"), QStringLiteral("#FFAA00"),
                                      QStringLiteral("#FF0000"), QStringLiteral("#FF00FF"), 10, 20, 0.2}};
        files.chosen = rig.folder.filePath(QStringLiteral("room12.json"));
        writeSettingsFile(files.chosen, record);
        QTest::mouseClick(files.bar->importButton(), Qt::LeftButton);
        QCOMPARE(*files.window->store().draft(), record.config);
        // Only the start of the bracketed source is compared; whatever follows the firmware
        // version is left open.
        QVERIFY2(files.bar->status().contains(QStringLiteral("from indicator ROOM-12 (firmware 1.0.1")),
                 qPrintable(files.bar->status()));
    }

    void aBackupIsRestoredFromTheList() {
        WindowRig rig;
        FilesWindow files(rig);
        auto& store = files.window->store();
        QVERIFY(files.connect(indicatorPath));
        // Copied before the change, since the save below is what creates the backup: it must hold
        // these settings and not the new brightness of 30.
        const auto original = *store.storedConfig();
        store.updateDraft({.brightness = 30});
        QTRY_VERIFY_WITH_TIMEOUT(files.configuration->saveButton()->isEnabled(), patience);
        QTest::mouseClick(files.configuration->saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(store.storedConfig()->brightness, 30, patience);
        QVERIFY(files.idle());

        // Emitting aboutToShow by hand gives the menu its cue to list the backups without opening
        // a popup, which would wait for input. One save has been made, so one entry is expected.
        Q_EMIT files.bar->restoreMenu()->aboutToShow();
        const auto entries = files.bar->restoreMenu()->actions();
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries.first()->text().contains(QStringLiteral(" · before a save · on firmware 0.0.9")),
                 qPrintable(entries.first()->text()));
        // Triggering the entry loads the backup into the draft, as an import does with a file.
        entries.first()->trigger();
        QCOMPARE(*store.draft(), original);
        QVERIFY(files.bar->status().startsWith(QStringLiteral("Loaded the backup of ")));
    }

    void settingsChangedByAFirmwareUpdateArePutBackFromTheBanner() {
        // Declared before the rig that is given its path, so the image file outlives the rig.
        const ImageFile image(QStringLiteral("1.0.1"), 2500);
        WindowRig rig({.preferredLanguages = {QStringLiteral("en-GB")}}, image.path());
        auto& indicator = *rig.scripted.indicator;
        indicator.installs = QStringLiteral("1.0.1");
        // A copy of the settings before the update; the override below alters the indicator's own.
        const auto original = indicator.settings;
        // The override only adds a side effect: at "fw install" it changes the brightness, as a
        // firmware with other defaults might. Returning nullopt gives no answer of its own, so the
        // scripted one still applies.
        indicator.override = [&indicator](const QString& command) -> std::optional<Answer> {
            if (command == QStringLiteral("fw install")) {
                indicator.settings.brightness = 31;
            }
            return std::nullopt;
        };
        FilesWindow files(rig);
        // The banner exists from the start and is found by its object name before connecting; only
        // its visibility changes later.
        auto* banner = files.window->findChild<QWidget*>(QStringLiteral("settingsChangedBanner"));
        QVERIFY(banner);
        // No button starts the update: connecting with a newer image at hand is enough. Brightness
        // 31 below shows that the install command was received.
        QVERIFY(files.connect(indicatorPath));
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), patience);
        QCOMPARE(indicator.settings.brightness, 31);

        auto* restore = banner->findChild<QPushButton*>(QStringLiteral("restorePreviousSettings"));
        QTRY_VERIFY_WITH_TIMEOUT(restore->isEnabled(), patience);
        QTest::mouseClick(restore, Qt::LeftButton);
        // The banner goes once the old settings are back. The indicator must then equal the copy
        // in every compared field, after exactly one save command.
        QTRY_VERIFY_WITH_TIMEOUT(!banner->isVisible(), patience);
        QCOMPARE(indicator.settings, original);
        QCOMPARE(indicator.count(QStringLiteral("save")), 1);
    }

    // Not a check: pictures of the card with a file's problem under its buttons, to look at.
    void pictures_data() { addPictureRows(); }
    // The file holds "{}", which is valid JSON but no settings, so the import puts a problem on
    // the status line.
    void pictures() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(int, width);
        WindowRig rig({.preferredLanguages = {language}, .prefersLight = theme == u"light"});
        FilesWindow files(rig);
        // The window is 220 pixels wider than the row's width, to leave room around the card: a
        // row of 700 gives a window of 920.
        files.window->resize(width + 220, 800);
        QVERIFY(files.connect(indicatorPath));
        files.chosen = rig.folder.filePath(QStringLiteral("bad.json"));
        writeText(files.chosen, "{}");
        QTest::mouseClick(files.bar->importButton(), Qt::LeftButton);
        // Waiting for the enabled button keeps the bar from being pictured while still greyed out.
        QTRY_VERIFY_WITH_TIMEOUT(files.bar->exportButton()->isEnabled(), patience);
        QVERIFY(QTest::qWaitForWindowExposed(files.window.get()));
        // The status line makes the card taller, and the layout follows later. Without this wait
        // the picture could show the card squeezed below the height it asks for.
        QTRY_VERIFY_WITH_TIMEOUT(files.configuration->height() >= files.configuration->sizeHint().height(),
                                 patience);
        QVERIFY(savePicture(pictureAsFirstShown(*files.configuration), QStringLiteral("settings-files")));
    }
};

QTEST_MAIN(SettingsFileBarTest)
#include "SettingsFileBarTest.moc"
