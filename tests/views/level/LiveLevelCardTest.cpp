/*
 * Drives the live level card through a store connected to a scripted device, and checks what its
 * readout, meter and dome show. A test usually sets the device's level or settings, builds the
 * card, connects, and then waits, because readings reach the card through the event loop. Once the
 * readout has the expected text, the other parts are compared directly. Edits to the store's draft
 * are used to show that the dome follows unsaved settings too.
 */
#include "views/level/LiveLevelCard.h"
#include "support/CardStoreRig.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/level/DomeWidget.h"
#include "views/level/LevelMeter.h"
#include "views/style/Style.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

namespace {

// Short fades, so a test can wait for a colour to settle.
LiveLevelTiming quickTiming() {
    // The flash phase still has to last long enough for a polling wait to meet both of its
    // opacities.
    return {.colourChange = 20ms, .flashPhase = 30ms, .needleGlide = 20ms};
}

QStringList tickLabels(const LevelMeter& meter) {
    QStringList labels;
    for (const auto& tick : meter.drawnTicks()) {
        labels.append(tick.label);
    }
    return labels;
}

} // namespace

class LiveLevelCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests, whose expected texts are English.
    void initTestCase() { catalogue_.install(); }

    // The large reading and the status keep their sizes through theme switches, which apply the
    // style sheet again.
    void textSizesSurviveAThemeSwitch() {
        auto& application = *qApp;
        // Starting from dark makes the first pass of the loop below a real switch, as are the two
        // after it.
        applyTheme(application, u"dark");
        CardStoreRig rig;
        LiveLevelCard card(rig.store(), quickTiming());
        card.show();
        const auto* reading = card.findChild<QLabel*>(QStringLiteral("liveReading"));
        const auto* status = card.findChild<QLabel*>(QStringLiteral("liveStatus"));
        // The labels are found by object name, so a renamed label fails here and not as a null
        // pointer below.
        QVERIFY(reading && status);
        for (const auto theme : {u"light", u"dark", u"light"}) {
            applyTheme(application, theme);
            QCoreApplication::processEvents();
            // QFontInfo tells the size of the font really used, after the style sheet has been
            // resolved, where the QFont holds just the request.
            QCOMPARE(QFontInfo(reading->font()).pixelSize(), LiveLevelCard::readingFontPixels);
            QCOMPARE(QFontInfo(status->font()).pixelSize(), LiveLevelCard::mutedFontPixels);
        }
    }

    void withoutDeviceShowsNoDeviceAndAGreyDome() {
        CardStoreRig rig;
        LiveLevelCard panel(rig.store(), quickTiming());
        // No event loop has run yet, so the constructor alone must bring the card into this state.
        QCOMPARE(panel.title(), QStringLiteral("Live level"));
        QCOMPARE(panel.readoutText(), QStringLiteral("no device"));
        // The card is never shown here. isVisibleTo asks whether the meter would be visible if the
        // card were, while isVisible would be false in either case.
        QVERIFY(!panel.meter()->isVisibleTo(&panel));
        QCOMPARE(panel.dome()->colour(), QColor(QStringLiteral("#242424")));
        QVERIFY(!panel.dome()->isFlashing());
    }

    void warmingUpShowsTheMeterWithoutNeedle() {
        CardStoreRig rig;
        LiveLevelCard panel(rig.store(), quickTiming());
        // No level has been reported to the rig, so the connection succeeds but there is no
        // reading to show.
        QVERIFY(rig.connect());
        QTRY_COMPARE_WITH_TIMEOUT(panel.readoutText(), QStringLiteral("warming up…"), panelPatience);
        QVERIFY(panel.meter()->isVisibleTo(&panel));
        // An empty target means no needle at all, which differs from 0, a needle standing at the
        // bottom.
        QCOMPARE(panel.meter()->needleTarget(), std::nullopt);
        // The ticks come from the thresholds read, 60, 70 and 80, and a top 15 above the last, so
        // the scale is complete before the first reading.
        QCOMPARE(tickLabels(*panel.meter()), (QStringList{"30", "60", "70", "80", "95 dBA"}));
        QCOMPARE(panel.dome()->colour(), QColor(QStringLiteral("#242424")));

        // Back to no device after the link is lost.
        rig.scripted.transport->signalClosed(QStringLiteral("device unplugged"));
        QTRY_COMPARE_WITH_TIMEOUT(panel.readoutText(), QStringLiteral("no device"), panelPatience);
        QVERIFY(!panel.meter()->isVisibleTo(&panel));
    }

    void domeTakesTheLevelColourAndFlashesFromTheFlashThreshold_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("flashing");

        QTest::newRow("calm") << 55.5 << "55.5"
                              << "#00FF00" << false;
        // A threshold belongs to the zone it opens: 60.0 is already orange and 80.0 already
        // flashes, while 79.9 is still red and steady.
        QTest::newRow("on the orange threshold") << 60.0 << "60.0"
                                                 << "#FF5A00" << false;
        QTest::newRow("just below the flash threshold") << 79.9 << "79.9"
                                                        << "#FF0000" << false;
        QTest::newRow("on the flash threshold") << 80.0 << "80.0"
                                                << "#2040C0" << true;
        // The readout gives the level as measured, though the needle stops at the top of the
        // scale.
        QTest::newRow("above the top") << 120.0 << "120.0"
                                       << "#2040C0" << true;
    }
    void domeTakesTheLevelColourAndFlashesFromTheFlashThreshold() {
        QFETCH(double, level);
        QFETCH(QString, reading);
        QFETCH(QString, colour);
        QFETCH(bool, flashing);

        CardStoreRig rig;
        // Set before connecting, so that the card gets it with the settings read. A colour of its
        // own tells the flash zone apart from the red one.
        rig.indicatorSettings().colorMax = QStringLiteral("#2040C0");
        rig.reportLevel(level);
        LiveLevelCard panel(rig.store(), quickTiming());
        QVERIFY(rig.connect());
        QTRY_COMPARE_WITH_TIMEOUT(panel.readoutText(), reading, panelPatience);
        // The dome's colour is its goal and changes together with the readout; the colour shown
        // fades towards it, so that one needs a wait.
        QCOMPARE(panel.dome()->colour(), QColor(colour));
        QTRY_COMPARE_WITH_TIMEOUT(panel.dome()->shownColour(), QColor(colour), panelPatience);
        QCOMPARE(panel.dome()->isFlashing(), flashing);
        if (flashing) {
            // It blinks between full and a quarter opacity.
            QTRY_COMPARE_WITH_TIMEOUT(panel.dome()->opacity(), 0.25, panelPatience);
            // Waiting for full opacity after the quarter shows that the dome comes back, and has
            // not just dimmed once.
            QTRY_COMPARE_WITH_TIMEOUT(panel.dome()->opacity(), 1.0, panelPatience);
        } else {
            QCOMPARE(panel.dome()->opacity(), 1.0);
        }
    }

    // A screen reader reads the light's zone as the dome's name, in words. The name follows the
    // zone, not the reading, so its change (Qt tells assistive tools of each) comes once per zone;
    // the reading itself is text.
    void theDomeIsNamedByItsZone_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("English") << "en"
                                 << QStringList{"Light: off",          "Light: Calm",         "Light: Calm",
                                                "Light: Getting loud", "Light: Getting loud", "Light: Loud",
                                                "Light: Too loud"};
        QTest::newRow("French") << "fr"
                                << QStringList{"Lumière : éteinte",  "Lumière : Calme",    "Lumière : Calme",
                                               "Lumière : Ça monte", "Lumière : Ça monte", "Lumière : Fort",
                                               "Lumière : Trop fort"};
    }

    void theDomeIsNamedByItsZone() {
        QFETCH(QString, language);
        QFETCH(QStringList, names);
        const MessageCatalogue catalogue(language);
        // Installed before the card is built, so that its texts are in this language from the
        // start.
        catalogue.install();
        CardStoreRig rig;
        rig.reportLevel(50);
        LiveLevelCard panel(rig.store(), quickTiming());
        panel.setLocale(catalogue.numberLocale());
        // The first name is taken before connecting, which gives the "off" entry; the six levels
        // below add the other six.
        QStringList told{panel.dome()->accessibleName()};
        QVERIFY(rig.connect());
        // The levels come in pairs within the first two zones, 50 and 52, then 65 and 66.5, to
        // show the name staying while the reading changes. The 75 and 85 each enter a new zone.
        for (const double level : {50.0, 52.0, 65.0, 66.5, 75.0, 85.0}) {
            rig.reportLevel(level);
            // Each level differs from the one before, so this wait cannot be met by the old
            // reading, and the name read next belongs to the new one.
            QTRY_COMPARE_WITH_TIMEOUT(panel.readoutText(), formatNumber(catalogue.numberLocale(), level, 1),
                                      panelPatience);
            told << panel.dome()->accessibleName();
        }
        QCOMPARE(told, names);
        // Puts the English texts back for the tests that follow.
        catalogue_.install();
    }

    void flashingDomeTakesAnEditedColourAtOnceAndStopsWithTheLevel() {
        CardStoreRig rig;
        // Above the flash threshold of 80, and below the 90 it is raised to later.
        rig.reportLevel(85);
        LiveLevelCard panel(rig.store(), quickTiming());
        QVERIFY(rig.connect());
        QTRY_VERIFY_WITH_TIMEOUT(panel.dome()->isFlashing(), panelPatience);

        // The patch names one field and leaves the others of the draft alone. Nothing is saved
        // here, so the dome must be taking its colour from the draft.
        rig.store().updateDraft({.colorMax = QStringLiteral("#123456")});
        QTRY_COMPARE_WITH_TIMEOUT(panel.dome()->colour(), QColor(QStringLiteral("#123456")), panelPatience);
        QVERIFY(panel.dome()->isFlashing());

        // Raising the flash threshold in the draft turns the same level red and steady.
        rig.store().updateDraft({.threshMax = 90});
        QTRY_VERIFY_WITH_TIMEOUT(!panel.dome()->isFlashing(), panelPatience);
        QCOMPARE(panel.dome()->opacity(), 1.0);
        // At 85 the level is now under the flash threshold of 90 but still over the red one of 70.
        QCOMPARE(panel.dome()->colour(), QColor(QStringLiteral("#FF0000")));
    }

    void needleStandsAtTheReadingsPosition_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("position");

        QTest::newRow("below the bottom") << 25.0 << 0.0;
        QTest::newRow("the bottom") << 30.0 << 0.0;
        QTest::newRow("the top") << 95.0 << 100.0;
        QTest::newRow("above the top") << 110.0 << 100.0;
    }
    void needleStandsAtTheReadingsPosition() {
        QFETCH(double, level);
        QFETCH(double, position);

        CardStoreRig rig;
        rig.reportLevel(level);
        LiveLevelCard panel(rig.store(), quickTiming());
        QVERIFY(rig.connect());
        // The target is compared, not the needle shown, so the glide has no part in the result.
        // Levels outside 30 to 95 are held at the ends.
        QTRY_COMPARE_WITH_TIMEOUT(panel.meter()->needleTarget(), std::optional(position), panelPatience);
    }

    void readingUsesTheCataloguesNumberFormat() {
        CardStoreRig rig;
        rig.reportLevel(62.5);
        LiveLevelCard panel(rig.store(), quickTiming());
        // This catalogue is asked for its number format and not installed, so the decimal comma
        // must come from the card's locale alone.
        panel.setLocale(MessageCatalogue(MessageCatalogue::french).numberLocale());
        QVERIFY(rig.connect());
        QTRY_COMPARE_WITH_TIMEOUT(panel.readoutText(), QStringLiteral("62,5"), panelPatience);
    }

    void columnsStackBelowSevenHundredTwentyPixels() {
        CardStoreRig rig;
        LiveLevelCard panel(rig.store(), quickTiming());
        panel.resize(900, 200);
        panel.show();
        // A visible widget gets its resize event within resize() itself, so the checks below need
        // no wait.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(!panel.isStacked());
        panel.resize(700, 300);
        QVERIFY(panel.isStacked());
        // Exactly 720 pixels still fits side by side, and going back from 700 shows that the
        // stacking is undone.
        panel.resize(720, 300);
        QVERIFY(!panel.isStacked());
    }

private:
    // A member, so that it lives through all the tests that rely on it being installed.
    MessageCatalogue catalogue_{MessageCatalogue::english};
};

QTEST_MAIN(LiveLevelCardTest)
#include "LiveLevelCardTest.moc"
