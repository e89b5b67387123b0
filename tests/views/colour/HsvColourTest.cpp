/*
 * Checks the conversion between hue, saturation and value and the seven-character hexadecimal
 * colour, in both directions. Rows with fixed figures test hsvToHex() and hexToHsv() apart; then a
 * round trip runs one through the other, where a fault that cancels out would go unseen without
 * those rows. Hue is in degrees, saturation and value run from 0 to 1. Text other than a hash and
 * six hexadecimal digits gives std::nullopt rather than a colour.
 */
#include "views/colour/HsvColour.h"

#include <QTest>

using namespace quorvane;

class HsvColourTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toHex_data() {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("hex");

        QTest::newRow("red") << 0.0 << 1.0 << 1.0 << "#FF0000";
        QTest::newRow("green") << 120.0 << 1.0 << 1.0 << "#00FF00";
        QTest::newRow("half-saturated blue, 127.5 rounds up") << 240.0 << 0.5 << 1.0 << "#8080FF";
        QTest::newRow("a full turn is red again") << 360.0 << 1.0 << 1.0 << "#FF0000";
        QTest::newRow("black whatever the hue") << 200.0 << 0.7 << 0.0 << "#000000";
        QTest::newRow("white whatever the hue") << 77.0 << 0.0 << 1.0 << "#FFFFFF";
        // 0.04 * 255 is 10.2, which rounds to 10 and prints as 0A.
        QTest::newRow("single digits are zero-padded") << 0.0 << 1.0 << 0.04 << "#0A0000";
        QTest::newRow("upper-case digits") << 300.0 << 1.0 << 1.0 << "#FF00FF";
    }

    void toHex() {
        QFETCH(double, hue);
        QFETCH(double, saturation);
        QFETCH(double, value);
        QFETCH(QString, hex);
        QCOMPARE(hsvToHex(hue, saturation, value), hex);
        // The overload for HsvColour must agree with the one for three numbers.
        QCOMPARE(hsvToHex(HsvColour{hue, saturation, value}), hex);
    }

    void fromHex_data() {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("value");

        // Green is 90 of 255 on the way from red to yellow, which lies at 60 degrees: 21.18.
        QTest::newRow("orange") << "#FF5A00" << 90.0 / 255 * 60 << 1.0 << 1.0;
        QTest::newRow("black") << "#000000" << 0.0 << 0.0 << 0.0;
        QTest::newRow("grey") << "#808080" << 0.0 << 0.0 << 128.0 / 255;
        QTest::newRow("lower case") << "#ff5a00" << 90.0 / 255 * 60 << 1.0 << 1.0;
        // Red is the largest and blue above green: a negative share turned round to near 360.
        QTest::newRow("red above, blue over green") << "#FF0080" << 360 - 128.0 / 255 * 60 << 1.0 << 1.0;
        QTest::newRow("green largest") << "#00FF00" << 120.0 << 1.0 << 1.0;
        QTest::newRow("blue largest") << "#0000FF" << 240.0 << 1.0 << 1.0;
        // Red and green tie: the red case wins.
        QTest::newRow("yellow") << "#FFFF00" << 60.0 << 1.0 << 1.0;
    }

    void fromHex() {
        QFETCH(QString, hex);
        QFETCH(double, hue);
        QFETCH(double, saturation);
        QFETCH(double, value);
        const auto colour = hexToHsv(hex);
        QVERIFY(colour.has_value());
        // Doubles worked out in a different order of operations may differ in the last bits, so a
        // tiny difference is allowed.
        QVERIFY2(std::abs(colour->hue - hue) < 1e-9, QByteArray::number(colour->hue));
        QVERIFY2(std::abs(colour->saturation - saturation) < 1e-9, QByteArray::number(colour->saturation));
        QVERIFY2(std::abs(colour->value - value) < 1e-9, QByteArray::number(colour->value));
    }

    void listedValues() {
        // The figures as a person reads them.
        QCOMPARE(qRound(hexToHsv(u"#FF5A00")->hue * 10), 212);
        QCOMPARE(qRound(hexToHsv(u"#808080")->value * 1000), 502);
    }

    void refusesIncompleteColours_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no hash") << "FF5A00";
        QTest::newRow("short") << "#FF5A0";
        QTest::newRow("long") << "#FF5A000";
        QTest::newRow("not hexadecimal") << "#FF5G00";
    }

    void refusesIncompleteColours() {
        QFETCH(QString, text);
        QCOMPARE(hexToHsv(text), std::nullopt);
    }

    void roundTripsGreysAndMixes() {
        // Every colour survives the trip through h, s and v and back.
        const auto digits = [](int level) {
            return QStringLiteral("%1").arg(level, 2, 16, QLatin1Char('0'));
        };
        for (int level = 0; level <= 255; level += 5) {
            const auto one = digits(level);
            const auto other = digits(255 - level);
            // Level 10 gives #0a0a0a, #0af5f5, #f50af5, #f5f50a and #0af505: a grey, then each
            // channel set apart from the other two, then a mix. With 52 levels that makes 260
            // colours.
            for (const auto& hex :
                 {u'#' + one + one + one, u'#' + one + other + other, u'#' + other + one + other,
                  u'#' + other + other + one, u'#' + one + other + digits(level / 2)}) {
                QCOMPARE(hsvToHex(*hexToHsv(hex)), hex.toUpper());
            }
        }
    }
};

// The conversions need no screen, so a core application does instead of a graphical one.
QTEST_GUILESS_MAIN(HsvColourTest)
#include "HsvColourTest.moc"
