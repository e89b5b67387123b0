/*
 * Works the configuration card as a user would, by sliders, typed colours and the save button, and
 * checks the path from a control to the store's draft, to the device and back to the card. Most
 * tests use a scripted device whose answers can be changed or held back; one uses the simulated
 * device to see settings outlive a restart. A control writes to the draft at once, while the card
 * follows the store's changes through the event loop. That is why drafts are mostly compared
 * directly and the card's own state is waited for.
 */
#include "views/settings/ConfigurationCard.h"
#include "simulator/SimulatedDevice.h"
#include "support/CardStoreRig.h"
#include "views/colour/ColourField.h"
#include "views/colour/ColourWell.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/level/LevelRowLabel.h"
#include "views/settings/SliderField.h"
#include "views/settings/ValueBox.h"
#include "views/style/Button.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

namespace {

// Turns a level into the slider's whole-number position. It rounds because the division may land
// just beside a whole number, and a plain cast would then give the position below.
int positionOf(double dba) {
    return static_cast<int>(std::lround(dba / ConfigurationCard::thresholdStep));
}

// A store on the simulated indicator, whose state lives in a file of the test's own.
std::unique_ptr<DeviceStore> simulatedStore(const QString& settingsFile) {
    // Short intervals keep the test quick: levels are polled every 50 ms and the device warms up
    // in 100 ms. The callback returns a fixed 0.5, so what the device takes from it is the same in
    // each run.
    DeviceStoreTiming timing;
    timing.levelPoll = 50ms;
    auto device =
        std::make_unique<SimulatedDevice>(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat),
                                          SimulatedTiming{.warmUp = 100ms}, [] { return 0.5; });
    // The store takes ownership of the device, and through it of the settings object. Both end
    // with the store, which frees the file for a second one.
    return std::make_unique<DeviceStore>(std::move(device), timing, QStringLiteral("/nonexistent/none.qfw"));
}

} // namespace

// Makes LevelName known to Qt's meta-type system, so that test data columns can carry it. The
// macro belongs outside any namespace and before the first use.
Q_DECLARE_METATYPE(quorvane::LevelName)

class ConfigurationCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The texts expected below are English unless a test installs another catalogue.
    void initTestCase() { english_.install(); }

    void withoutDeviceAsksToConnect() {
        CardStoreRig rig;
        ConfigurationCard panel(rig.store());
        QCOMPARE(panel.title(), QStringLiteral("Configuration"));
        const auto labels = panel.findChildren<QLabel*>();
        // The hint is looked up by its text, and must be visible within the card: a hidden label
        // with the same words does not count.
        const bool asks = std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->isVisibleTo(&panel) &&
                   label->text() == QStringLiteral("Connect a device to read and change its settings.");
        });
        QVERIFY(asks);
        // The button exists without a device too, it is just hidden, so other tests can wait for
        // it to appear.
        QVERIFY(!panel.saveButton()->isVisibleTo(&panel));
    }

    void showsTheSettingsReadAndNothingDirty() {
        CardStoreRig rig;
        ConfigurationCard panel(rig.store());
        QVERIFY(rig.connect());
        // The save button appears once the settings are read, so everything after this line can be
        // compared without waiting.
        QTRY_VERIFY_WITH_TIMEOUT(panel.saveButton()->isVisibleTo(&panel), panelPatience);
        QCOMPARE(panel.thresholdSlider(LevelName::Orange)->value(), positionOf(60));
        QCOMPARE(panel.thresholdValue(LevelName::Red)->value(), QStringLiteral("70.0"));
        QCOMPARE(panel.thresholdValue(LevelName::Red)->unit(), std::optional(QStringLiteral("dBA")));
        QCOMPARE(panel.thresholdSlider(LevelName::Max)->toolTip(), QStringLiteral("Too loud from 80.0 dBA"));
        // Green is the zone below the first threshold and has no slider, so callers must expect
        // null for it.
        QCOMPARE(panel.thresholdSlider(LevelName::Green), nullptr);
        QCOMPARE(panel.colourField(LevelName::Orange)->colour(), QStringLiteral("#FF5A00"));
        QCOMPARE(panel.colourField(LevelName::Orange)->toolTip(), QStringLiteral("Getting loud colour"));
        // The blinking well marks the one colour that the light flashes in.
        QVERIFY(panel.colourField(LevelName::Max)->well()->isBlinking());
        QVERIFY(!panel.colourField(LevelName::Red)->well()->isBlinking());
        // With nothing changed there is neither a count nor a note in the footer, and nothing to
        // save.
        QCOMPARE(panel.footerText(), QString());
        QVERIFY(!panel.saveButton()->isEnabled());
        QVERIFY(!panel.orderWarning()->isVisibleTo(&panel));
        QVERIFY(!panel.coloursWarning()->isVisibleTo(&panel));
    }

    void thresholdStopsOneBeforeItsNeighbour_data() {
        QTest::addColumn<LevelName>("level");
        QTest::addColumn<double>("draggedTo");
        QTest::addColumn<double>("stopsAt");

        // The device starts with 60, 70 and 80, and a threshold keeps 1 dBA away from its
        // neighbours: orange stops at 69, red between 61 and 79, flash at 71 from above.
        QTest::newRow("orange up into red") << LevelName::Orange << 75.0 << 69.0;
        QTest::newRow("orange within bounds") << LevelName::Orange << 64.5 << 64.5;
        QTest::newRow("red down into orange") << LevelName::Red << 55.0 << 61.0;
        QTest::newRow("red up into flash") << LevelName::Red << 85.0 << 79.0;
        QTest::newRow("flash down below red") << LevelName::Max << 60.0 << 71.0;
        // Nothing lies above the flash threshold but the end of its range, so 130 is reached
        // unchanged.
        QTest::newRow("flash up to the top") << LevelName::Max << 130.0 << 130.0;
    }
    void thresholdStopsOneBeforeItsNeighbour() {
        QFETCH(LevelName, level);
        QFETCH(double, draggedTo);
        QFETCH(double, stopsAt);

        CardStoreRig rig;
        ConfigurationCard panel(rig.store());
        QVERIFY(rig.connect());
        auto* slider = panel.thresholdSlider(level);
        QTRY_VERIFY_WITH_TIMEOUT(slider->isEnabled(), panelPatience);
        // Marks the slider as held, so that the change below counts as part of a drag and not as a
        // single step.
        slider->setSliderDown(true);
        slider->setValue(positionOf(draggedTo));
        // Reads the draft afresh on each call, since the reference would otherwise show an earlier
        // state. It needs a draft to be present, which the wait for an enabled slider ensures. A
        // level other than orange or red gives the flash threshold.
        const auto threshold = [&] {
            const auto& draft = *rig.store().draft();
            return level == LevelName::Orange ? draft.threshOrange
                   : level == LevelName::Red  ? draft.threshRed
                                              : draft.threshMax;
        };
        // The bound is applied on the way into the draft, within setValue, so no wait is needed
        // here.
        QCOMPARE(threshold(), stopsAt);
        // The thumb returns to the bounded value, also in the middle of a drag.
        QTRY_COMPARE_WITH_TIMEOUT(slider->value(), positionOf(stopsAt), panelPatience);
        QVERIFY(slider->isSliderDown());
        // Rows that end where they were dragged to met no bound, so there is nothing to go past.
        if (draggedTo != stopsAt) {
            // Dragged on past the bound, where the draft no longer changes, it still stops there.
            slider->setValue(positionOf(draggedTo) + (draggedTo > stopsAt ? 2 : -2));
            QCOMPARE(threshold(), stopsAt);
            // The draft stays at 69, say, and so announces no change that could bring the thumb
            // back. The thumb must be corrected within setValue, which is why this is compared
            // without a wait.
            QCOMPARE(slider->value(), positionOf(stopsAt));
            // Letting go must not make the thumb jump to where the drag had gone.
            slider->setSliderDown(false);
            QCOMPARE(slider->value(), positionOf(stopsAt));
        }
        // Every row here moves away from the value read, so its bar shows.
        QTRY_VERIFY_WITH_TIMEOUT(panel.rowLabel(level)->isDirty(), panelPatience);
        // Green has a colour but no threshold, and its colour was left alone.
        QVERIFY(!panel.rowLabel(LevelName::Green)->isDirty());
    }

    void thresholdsOutOfOrderWarnButSaveStillWorks() {
        CardStoreRig rig;
        // Orange lies above both of the others here. The values come from the device, so they are
        // shown as read and not forced into the bounds that a drag has to respect.
        rig.indicatorSettings().threshOrange = 80;
        rig.indicatorSettings().threshRed = 70;
        rig.indicatorSettings().threshMax = 75;
        ConfigurationCard panel(rig.store());
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(panel.orderWarning()->isVisibleTo(&panel), panelPatience);
        QCOMPARE(panel.orderWarning()->text(),
                 QStringLiteral("Thresholds are usually ordered Getting loud < Loud < Too loud."));

        // Some change is needed before saving is possible. Brightness is used because it leaves
        // the thresholds, and so the warning, as they are.
        panel.brightnessField()->slider()->setValue(20);
        QTRY_VERIFY_WITH_TIMEOUT(panel.saveButton()->isEnabled(), panelPatience);
        QTest::mouseClick(panel.saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(panel.footerText(), QStringLiteral("saved to the device"), panelPatience);
        // Read from the device's side, so the save has really arrived and is not just claimed by
        // the footer.
        QCOMPARE(rig.indicatorSettings().brightness, 20);
        // Saving does not reorder anything, so the reason for the warning remains.
        QVERIFY(panel.orderWarning()->isVisibleTo(&panel));
    }

    void incompleteColourMarksAndBlocksSaving() {
        CardStoreRig rig;
        ConfigurationCard panel(rig.store());
        QVERIFY(rig.connect());
        auto* field = panel.colourField(LevelName::Red);
        QTRY_VERIFY_WITH_TIMEOUT(field->isEnabled(), panelPatience);
        // The first key replaces the selected old colour instead of adding to it.
        field->box()->selectAll();
        QTest::keyClicks(field->box(), QStringLiteral("12ab"));
        // The field adds the # and turns the letters to capitals. The unfinished value goes into
        // the draft as it is, and that is what lets the card mark it and count it as a change.
        QCOMPARE(rig.store().draft()->colorRed, QStringLiteral("#12AB"));
        QTRY_VERIFY_WITH_TIMEOUT(panel.coloursWarning()->isVisibleTo(&panel), panelPatience);
        QCOMPARE(panel.coloursWarning()->text(), QStringLiteral("Colours must be complete #RRGGBB values."));
        QVERIFY(field->isInvalid());
        QVERIFY(panel.rowLabel(LevelName::Red)->isDirty());
        QCOMPARE(panel.footerText(), QStringLiteral("1 unsaved change"));
        // There is a change to save, yet the incomplete colour keeps the button disabled.
        QVERIFY(!panel.saveButton()->isEnabled());

        // A letter that is no hexadecimal digit is refused.
        QTest::keyClicks(field->box(), QStringLiteral("G"));
        QCOMPARE(field->box()->text(), QStringLiteral("#12AB"));
        QCOMPARE(rig.store().draft()->colorRed, QStringLiteral("#12AB"));

        // Typing goes on after the four digits already there, and the sixth completes the colour,
        // which lifts the mark, the warning and the block together.
        QTest::keyClicks(field->box(), QStringLiteral("cd"));
        QCOMPARE(rig.store().draft()->colorRed, QStringLiteral("#12ABCD"));
        QTRY_VERIFY_WITH_TIMEOUT(panel.saveButton()->isEnabled(), panelPatience);
        QVERIFY(!field->isInvalid());
        QVERIFY(!panel.coloursWarning()->isVisibleTo(&panel));
    }

    void responseSpeedDrivesAveragingAndSmoothing() {
        CardStoreRig rig;
        ConfigurationCard panel(rig.store());
        QVERIFY(rig.connect());
        auto* response = panel.responseField();
        QTRY_VERIFY_WITH_TIMEOUT(response->isEnabled(), panelPatience);
        // The slider runs against averaging, because less averaging means a faster response. With
        // a maximum of 64, an averaging of 36 is position 64 - 36 + 1 = 29.
        QCOMPARE(rig.store().limits().averagingMax, 64);
        QCOMPARE(rig.store().draft()->averaging, 36);
        QCOMPARE(response->value(), 29.0);
        // The percentage counts steps from the first position: (29 - 1) / (64 - 1) is 44.4 %,
        // shown as 44.
        QCOMPARE(response->valueBox()->value(), QStringLiteral("44"));
        QCOMPARE(response->valueBox()->unit(), std::optional(QStringLiteral("%")));

        // The slider counts its steps from position 1, so its last step is position 64.
        response->slider()->setValue(response->slider()->maximum());
        // The fastest response is the lowest averaging, 64 - 64 + 1 = 1, together with the highest
        // smoothing.
        QCOMPARE(rig.store().draft()->averaging, 1);
        QCOMPARE(rig.store().draft()->smoothing, rig.store().limits().smoothingMax);
        QTRY_VERIFY_WITH_TIMEOUT(response->isDirty(), panelPatience);
        QCOMPARE(response->valueBox()->value(), QStringLiteral("100"));
        // One slider moved, but it changed two settings, and the footer counts settings.
        QCOMPARE(panel.footerText(), QStringLiteral("2 unsaved changes"));
    }

    void brightnessShowsItsPercentage() {
        CardStoreRig rig;
        ConfigurationCard panel(rig.store());
        QVERIFY(rig.connect());
        auto* brightness = panel.brightnessField();
        QTRY_VERIFY_WITH_TIMEOUT(brightness->isEnabled(), panelPatience);
        QCOMPARE(brightness->value(), 16.0);
        // Brightness counts from zero up to 31, so 16 / 31 is 51.6 %, shown as 52. The field's
        // value stays the raw 16; only the box beside it shows a percentage.
        QCOMPARE(brightness->valueBox()->value(), QStringLiteral("52"));
        brightness->slider()->setValue(31);
        QCOMPARE(rig.store().draft()->brightness, 31);
        QTRY_COMPARE_WITH_TIMEOUT(brightness->valueBox()->value(), QStringLiteral("100"), panelPatience);
        QVERIFY(brightness->isDirty());
    }

    // What a screen reader says of the controls: which level a colour or threshold is for, its
    // unit, and its value as shown.
    void namesForAssistiveTools_data() {
        // The names stand in the order in which the test gathers them, so a new entry has to go to
        // the same place in both rows and in that list.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("English") << "en"
                                 << QStringList{"Orange colour",
                                                "#FF5A00",
                                                "Orange colour, hexadecimal",
                                                "#FF5A00",
                                                "Orange threshold (dBA)",
                                                "60.0 dBA",
                                                "Orange threshold: 60.0 dBA",
                                                "Flash colour",
                                                "Brightness (%)",
                                                "52 %",
                                                "Brightness: 52 %"};
        QTest::newRow("French") << "fr"
                                << QStringList{"Couleur orange",
                                               "#FF5A00",
                                               "Couleur orange, en hexadécimal",
                                               "#FF5A00",
                                               "Seuil orange (dBA)",
                                               "60,0 dBA",
                                               "Seuil orange : 60,0 dBA",
                                               "Couleur du clignotement",
                                               "Luminosité (%)",
                                               "52 %",
                                               "Luminosité : 52 %"};
    }

    void namesForAssistiveTools() {
        QFETCH(QString, language);
        QFETCH(QStringList, names);
        const MessageCatalogue catalogue(language);
        catalogue.install();
        CardStoreRig rig;
        ConfigurationCard panel(rig.store());
        // The language of the texts and the format of the numbers are set separately; this one
        // gives the French row its "60,0".
        panel.setLocale(catalogue.numberLocale());
        QVERIFY(rig.connect());
        // Names and descriptions contain values such as 60.0 dBA, so they are read after the
        // settings have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(panel.brightnessField()->isEnabled(), panelPatience);
        // Asks the accessible interface, as a screen reader does, and so covers what Qt makes of a
        // widget's properties as well.
        const auto text = [](QWidget* widget, QAccessible::Text kind) {
            return QAccessible::queryAccessibleInterface(widget)->text(kind);
        };
        auto* orange = panel.colourField(LevelName::Orange);
        auto* brightness = panel.brightnessField();
        const QStringList told{
            text(orange->well(), QAccessible::Name),
            text(orange->well(), QAccessible::Description),
            text(orange->box(), QAccessible::Name),
            text(orange->box(), QAccessible::Value),
            text(panel.thresholdSlider(LevelName::Orange), QAccessible::Name),
            text(panel.thresholdSlider(LevelName::Orange), QAccessible::Description),
            text(panel.thresholdValue(LevelName::Orange), QAccessible::Name),
            text(panel.colourField(LevelName::Max)->well(), QAccessible::Name),
            text(brightness->slider(), QAccessible::Name),
            text(brightness->slider(), QAccessible::Description),
            text(brightness->valueBox(), QAccessible::Name),
        };
        QCOMPARE(told, names);
    }

    void footerCountsUnsavedChanges_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("changes");
        QTest::addColumn<QString>("footer");

        // One and three cover the singular and the plural form in both languages.
        QTest::newRow("three in English") << "en" << 3 << "3 unsaved changes";
        QTest::newRow("three in French") << "fr" << 3 << "3 modifications non enregistrées";
        QTest::newRow("one in English") << "en" << 1 << "1 unsaved change";
        QTest::newRow("one in French") << "fr" << 1 << "1 modification non enregistrée";
    }
    void footerCountsUnsavedChanges() {
        QFETCH(QString, language);
        QFETCH(int, changes);
        QFETCH(QString, footer);

        MessageCatalogue catalogue(language);
        catalogue.install();
        CardStoreRig rig;
        ConfigurationCard panel(rig.store());
        QVERIFY(rig.connect());
        // The patches need a draft to apply to, and there is none until the settings have been
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(rig.store().draft().has_value(), panelPatience);
        // Each patch touches one setting and gives it a value the device does not have, so the
        // first n of them make exactly n changes. A row may ask for three at most.
        const QList<DeviceConfigPatch> patches{
            {.brightness = 3}, {.colorGreen = QStringLiteral("#010203")}, {.threshMax = 90}};
        for (int index = 0; index < changes; ++index) {
            rig.store().updateDraft(patches[index]);
        }
        QTRY_COMPARE_WITH_TIMEOUT(panel.footerText(), footer, panelPatience);
    }

    void controlsAreDisabledWhileBusy() {
        CardStoreRig rig;
        ConfigurationCard panel(rig.store());
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(panel.thresholdSlider(LevelName::Red)->isEnabled(), panelPatience);
        // Without a change the save button would be disabled anyway, and its going grey below
        // would prove nothing.
        rig.store().updateDraft({.brightness = 5});
        QTRY_VERIFY_WITH_TIMEOUT(panel.saveButton()->isEnabled(), panelPatience);

        // The indicator holds back its answers to the set commands: the save waits, busy.
        rig.scripted.transport->setHoldWrites(true);
        QTest::mouseClick(panel.saveButton(), Qt::LeftButton);
        // The save has begun once the button is disabled; from then on the other controls must be
        // disabled too.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.saveButton()->isEnabled(), panelPatience);
        QVERIFY(!panel.thresholdSlider(LevelName::Red)->isEnabled());
        QVERIFY(!panel.colourField(LevelName::Green)->isEnabled());
        QVERIFY(!panel.brightnessField()->isEnabled());
        // Holding is turned off before the held writes are completed, so that commands sent in
        // answer to them are not held in turn.
        rig.scripted.transport->setHoldWrites(false);
        rig.scripted.transport->completeHeldWrites();
        QTRY_COMPARE_WITH_TIMEOUT(panel.footerText(), QStringLiteral("saved to the device"), panelPatience);
        // The controls come back once the save is over, with no new connection needed.
        QVERIFY(panel.thresholdSlider(LevelName::Red)->isEnabled());
    }

    void unconfirmedSaveShowsNoNote() {
        CardStoreRig rig;
        // Answers the save command alone with an error. For other commands it returns nothing,
        // which leaves them to the device's usual handling, so the new brightness is still set.
        rig.scripted.indicator->override = [](const QString& command) -> std::optional<Answer> {
            if (command == QStringLiteral("save")) {
                return Answer::say({QStringLiteral("error: flash write failed")});
            }
            return std::nullopt;
        };
        ConfigurationCard panel(rig.store());
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(rig.store().draft().has_value(), panelPatience);
        rig.store().updateDraft({.brightness = 5});
        QTRY_VERIFY_WITH_TIMEOUT(panel.saveButton()->isEnabled(), panelPatience);
        QTest::mouseClick(panel.saveButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.store().error(),
                                  std::optional(QStringLiteral("error: flash write failed")), panelPatience);
        // The error may be there while the save is still winding up, so the note is checked after
        // the store is idle again.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.store().busy(), panelPatience);
        QVERIFY(!panel.isSavedNoteShowing());
        // Applied, so nothing is left unsaved in the draft's eyes (the panel hears of it in its turn).
        QTRY_COMPARE(panel.footerText(), QString());
        // The device has the new value in use although it could not be made permanent.
        QCOMPARE(rig.indicatorSettings().brightness, 5);
    }

    void savesToTheSimulatedIndicator() {
        // Declared first and so destroyed last: the directory has to outlast both stores that use
        // the file in it.
        QTemporaryDir dir;
        const auto settingsFile = dir.filePath(QStringLiteral("indicator.ini"));
        {
            // The card refers to the store and is declared after it, so it goes first when the
            // block ends.
            const auto store = simulatedStore(settingsFile);
            // A short note time keeps the wait for its disappearance brief.
            ConfigurationCard panel(*store, {.savedNote = 200ms});
            // Connecting finishes later, through the event loop. The outcome's value means
            // something only once it is done, hence the wait before it is compared.
            const auto connected = outcomeOf(store->connect(QStringLiteral("MOCK0")));
            QTRY_VERIFY_WITH_TIMEOUT(connected->done, panelPatience);
            QCOMPARE(connected->value, std::optional(true));
            QTRY_VERIFY_WITH_TIMEOUT(panel.thresholdSlider(LevelName::Orange)->isEnabled(), panelPatience);
            QCOMPARE(store->config()->threshOrange, 60.0);

            // 63.5 is below 69, where the red threshold would stop it, so it arrives unchanged.
            panel.thresholdSlider(LevelName::Orange)->setValue(positionOf(63.5));
            QTRY_COMPARE_WITH_TIMEOUT(panel.footerText(), QStringLiteral("1 unsaved change"), panelPatience);
            QTest::mouseClick(panel.saveButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(panel.footerText(), QStringLiteral("saved to the device"),
                                      panelPatience);
            QCOMPARE(store->error(), std::nullopt);
            // The saved value is now the one to compare with, so the row is no longer marked as
            // changed.
            QVERIFY(!panel.rowLabel(LevelName::Orange)->isDirty());
            // The note goes after its time.
            QTRY_COMPARE_WITH_TIMEOUT(panel.footerText(), QString(), panelPatience);
        }
        // What the indicator keeps across a new start.
        const auto reopened = simulatedStore(settingsFile);
        const auto connected = outcomeOf(reopened->connect(QStringLiteral("MOCK0")));
        QTRY_VERIFY_WITH_TIMEOUT(connected->done, panelPatience);
        QCOMPARE(reopened->config()->threshOrange, 63.5);
    }

    void groupsStackBelowSevenHundredTwentyPixels() {
        CardStoreRig rig;
        ConfigurationCard panel(rig.store());
        panel.resize(900, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(!panel.isStacked());
        panel.resize(700, 600);
        // Waited for, so the groups may also be rearranged after resize() has returned.
        QTRY_VERIFY_WITH_TIMEOUT(panel.isStacked(), panelPatience);
    }

private:
    // Kept as a member so that it stays alive for as long as the tests use its texts.
    MessageCatalogue english_{MessageCatalogue::english};
};

QTEST_MAIN(ConfigurationCardTest)
#include "ConfigurationCardTest.moc"
