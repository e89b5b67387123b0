/*
 * Pins down three small helpers with tables: clamping, the check for a colour's text, and the
 * number of decimals for a step. Qt Test pairs each slot with the one named like it plus "_data"
 * and runs it once per row, so a new case needs only a new row. None of it touches a widget, hence
 * the main without a GUI.
 */
#include "ViewHelpers.h"

#include <QTest>

#include <limits>

using namespace quorvane;

class ViewHelpersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clampBounds_data();
    void clampBounds();
    void hexColours_data();
    void hexColours();
    void stepDecimals_data();
    void stepDecimals();
};

void ViewHelpersTest::clampBounds_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("expected");

    QTest::newRow("inside") << 5.0 << 0.0 << 10.0 << 5.0;
    QTest::newRow("below") << -1.0 << 0.0 << 10.0 << 0.0;
    QTest::newRow("above") << 11.0 << 0.0 << 10.0 << 10.0;
    QTest::newRow("on the lower bound") << 0.0 << 0.0 << 10.0 << 0.0;
    QTest::newRow("on the upper bound") << 10.0 << 0.0 << 10.0 << 10.0;
    // With crossed bounds the upper one wins, as if the value were raised to 8 first and then cut
    // to 2. std::clamp leaves this case undefined, so it cannot simply stand in.
    QTest::newRow("crossed bounds, value between") << 5.0 << 8.0 << 2.0 << 2.0;
    QTest::newRow("crossed bounds, value below both") << 1.0 << 8.0 << 2.0 << 2.0;
    QTest::newRow("crossed bounds, value above both") << 9.0 << 8.0 << 2.0 << 2.0;
    QTest::newRow("equal bounds") << 3.0 << 4.0 << 4.0 << 4.0;
}

void ViewHelpersTest::clampBounds() {
    QFETCH(double, value);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, expected);

    QCOMPARE(clamp(value, lower, upper), expected);
}

void ViewHelpersTest::hexColours_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("upper case") << "#35C07A" << true;
    QTest::newRow("lower case") << "#35c07a" << true;
    QTest::newRow("mixed case") << "#aBcDeF" << true;
    QTest::newRow("digits only") << "#000000" << true;
    QTest::newRow("no hash") << "35C07A" << false;
    QTest::newRow("five digits") << "#35C07" << false;
    QTest::newRow("seven digits") << "#35C07A0" << false;
    // QColor itself reads "#FFF" as a colour, so this check is stricter than asking QColor.
    QTest::newRow("three-digit short form") << "#FFF" << false;
    QTest::newRow("letter past F") << "#35C07G" << false;
    QTest::newRow("leading blank") << " #35C07A" << false;
    // A regular expression ending in $ may accept a final line feed; this row catches that.
    QTest::newRow("trailing newline") << "#35C07A\n" << false;
    QTest::newRow("two hashes") << "##5C07A" << false;
    // U+FF10 is a digit to Unicode-aware tests such as QChar::isDigit, so the check has to keep to
    // ASCII.
    QTest::newRow("full-width digit") << QStringLiteral("#35C07\uFF10") << false;
    QTest::newRow("empty") << "" << false;
}

void ViewHelpersTest::hexColours() {
    QFETCH(QString, text);
    QFETCH(bool, valid);

    QCOMPARE(isHexColour(text), valid);
}

void ViewHelpersTest::stepDecimals_data() {
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");

    QTest::newRow("1") << 1.0 << 0;
    QTest::newRow("5") << 5.0 << 0;
    QTest::newRow("0.5") << 0.5 << 1;
    QTest::newRow("0.1") << 0.1 << 1;
    // The count follows the step's size, not the digits needed to write it: 0.25 gets 1 like 0.1,
    // while 0.05 gets 2.
    QTest::newRow("0.25") << 0.25 << 1;
    QTest::newRow("0.05") << 0.05 << 2;
    QTest::newRow("0.01") << 0.01 << 2;
    // Powers of ten lie right on the border between two counts, where a rounding error in a
    // logarithm would tip the result.
    QTest::newRow("0.001") << 0.001 << 3;
    QTest::newRow("0.9") << 0.9 << 1;
    // Zero, negative steps and NaN have no usable logarithm; they have to come out as 0 decimals.
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("negative") << -0.5 << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void ViewHelpersTest::stepDecimals() {
    QFETCH(double, step);
    QFETCH(int, decimals);

    QCOMPARE(decimalsForStep(step), decimals);
}

QTEST_GUILESS_MAIN(ViewHelpersTest)
#include "ViewHelpersTest.moc"
