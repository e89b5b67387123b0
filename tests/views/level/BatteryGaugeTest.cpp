/*
 * Checks what a battery gauge shows for a given battery record: its style classes, its percentage
 * text, and its tooltip, which doubles as its accessible name. Each test installs a message
 * catalogue for the words; where the form of numbers matters, the gauge is given it separately
 * through setLocale. The table of rows covers clamping, rounding, missing values and the
 * thresholds at 15 and 40. The other tests change the level or the language of a gauge that
 * already shows something.
 */
#include "views/level/BatteryGauge.h"
#include "views/i18n/MessageCatalogue.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace quorvane;

class BatteryGaugeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values go into a row in the order of these columns. Percent and volts have the same type, so
    // a swapped pair would not show up as a type error.
    void showsTheRecord_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<std::optional<double>>("percent");
        QTest::addColumn<std::optional<double>>("volts");
        QTest::addColumn<std::optional<bool>>("charging");
        QTest::addColumn<QString>("classes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");

        // QTest takes a row's value only in the column's exact type, so a missing value is a typed
        // empty optional, not std::nullopt.
        const std::optional<double> none;
        const std::optional<bool> unknown;
        QTest::newRow("low and charging") << "en" << std::optional(7.4) << std::optional(3.62)
                                          << std::optional(true) << "battery battery-bad battery-charging"
                                          << "7%"
                                          << "Battery — 7 % · 3.62 V · charging";
        QTest::newRow("low and charging, French")
            << "fr" << std::optional(7.4) << std::optional(3.62) << std::optional(true)
            << "battery battery-bad battery-charging"
            << "7%"
            << "Batterie — 7 % · 3,62 V · en charge";
        // A percent out of range is clamped: 104.2 shows as 100 and, in the next row, -3 as 0.
        // Charging known to be false adds no class and no word, just like unknown charging.
        QTest::newRow("above 100") << "en" << std::optional(104.2) << std::optional(4.21)
                                   << std::optional(false) << "battery battery-good"
                                   << "100%"
                                   << "Battery — 100 % · 4.21 V";
        QTest::newRow("below 0") << "en" << std::optional(-3.0) << none << unknown << "battery battery-bad"
                                 << "0%"
                                 << "Battery — 0 %";
        // A missing percent counts as 0 and so as bad, while the voltage is still shown, with two
        // decimals.
        QTest::newRow("no percent") << "en" << none << std::optional(3.7) << unknown << "battery battery-bad"
                                    << "0%"
                                    << "Battery — 0 % · 3.70 V";
        // The class is chosen from the unrounded level: 14.9 reads as 15% but is still bad, where
        // exactly 15 is warn. In the same way 39.9 reads as 40% and stays warn.
        QTest::newRow("just below warn")
            << "en" << std::optional(14.9) << none << unknown << "battery battery-bad"
            << "15%"
            << "Battery — 15 %";
        QTest::newRow("at 15") << "en" << std::optional(15.0) << none << unknown << "battery battery-warn"
                               << "15%"
                               << "Battery — 15 %";
        QTest::newRow("just below good")
            << "en" << std::optional(39.9) << none << unknown << "battery battery-warn"
            << "40%"
            << "Battery — 40 %";
        QTest::newRow("at 40") << "en" << std::optional(40.0) << none << std::optional(true)
                               << "battery battery-good battery-charging"
                               << "40%"
                               << "Battery — 40 % · charging";
        QTest::newRow("half rounds away from zero")
            << "en" << std::optional(62.5) << std::optional(3.845) << unknown << "battery battery-good"
            << "63%"
            << "Battery — 63 % · 3.85 V";
    }

    void showsTheRecord() {
        QFETCH(QString, language);
        QFETCH(std::optional<double>, percent);
        QFETCH(std::optional<double>, volts);
        QFETCH(std::optional<bool>, charging);
        QFETCH(QString, classes);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);

        const MessageCatalogue catalogue(language);
        catalogue.install();
        BatteryGauge gauge;
        gauge.setLocale(catalogue.numberLocale());
        // Designated initialisers must keep the order of the struct's members, so volts comes
        // before percent here, the reverse of the columns.
        gauge.setStatus({.present = true, .volts = volts, .percent = percent, .charging = charging});

        QCOMPARE(gauge.property("class").toString(), classes);
        QCOMPARE(gauge.findChild<QLabel*>(QStringLiteral("batteryPercent"))->text(), text);
        QCOMPARE(gauge.toolTip(), tooltip);
        QCOMPARE(gauge.accessibleName(), tooltip);
    }

    // The percentage text turns bad with the gauge, else stays muted.
    void percentageTextFollowsTheLevel() {
        const MessageCatalogue catalogue;
        catalogue.install();
        BatteryGauge gauge;
        const auto* text = gauge.findChild<QLabel*>(QStringLiteral("batteryPercent"));
        gauge.setStatus({.present = true, .percent = 7.4});
        // The property holds several classes separated by spaces; splitting it matches a whole
        // class, not a part of a longer one.
        QVERIFY(text->property("class").toString().split(u' ').contains(QStringLiteral("bad")));
        gauge.setStatus({.present = true, .percent = 70});
        QVERIFY(text->property("class").toString().split(u' ').contains(QStringLiteral("muted")));
        QVERIFY(!text->property("class").toString().split(u' ').contains(QStringLiteral("bad")));
    }

    // A language change reaches a gauge that is already drawn.
    void followsTheLanguage() {
        BatteryGauge gauge;
        auto english = std::make_unique<MessageCatalogue>(u"en");
        english->install();
        gauge.setLocale(english->numberLocale());
        gauge.setStatus({.present = true, .volts = 3.62, .percent = 7.4, .charging = true});
        QCOMPARE(gauge.toolTip(), QStringLiteral("Battery — 7 % · 3.62 V · charging"));

        // The French catalogue is installed before the English one is destroyed. setStatus is not
        // called again, so the gauge has to word the record it already holds anew.
        const MessageCatalogue french(u"fr");
        french.install();
        english.reset();
        gauge.setLocale(french.numberLocale());
        QTRY_COMPARE(gauge.toolTip(), QStringLiteral("Batterie — 7 % · 3,62 V · en charge"));
    }
};

QTEST_MAIN(BatteryGaugeTest)
#include "BatteryGaugeTest.moc"
