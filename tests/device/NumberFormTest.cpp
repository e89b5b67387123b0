/*
 * Checks decimal formatting and rounding where binary doubles meet halves. A literal is stored as
 * the nearest double, so 5.25 and 0.125 are true halves while 0.145 is not. The Halfway argument
 * decides the true halves; other values go to the nearer side.
 */
#include "device/NumberForm.h"

#include <QTest>

using namespace quorvane;

class NumberFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixedDecimal_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<quorvane::Halfway>("halfway");
        QTest::addColumn<QString>("expected");
        using enum quorvane::Halfway;
        QTest::newRow("whole number gains its decimal") << 72.0 << 1 << ToLarger << "72.0";
        QTest::newRow("exact half goes to the larger") << 5.25 << 1 << ToLarger << "5.3";
        QTest::newRow("exact half, two decimals") << 0.125 << 2 << ToLarger << "0.13";
        // The double nearest to 0.145 lies slightly below it, so 0.14 is the nearer result and the
        // halfway rule does not apply.
        QTest::newRow("held just below the half") << 0.145 << 2 << ToLarger << "0.14";
        QTest::newRow("held just below the half, too") << 1.005 << 2 << ToLarger << "1.00";
        QTest::newRow("carry through nines") << 9.96 << 1 << ToLarger << "10.0";
        QTest::newRow("carry into a new digit") << 99.95 << 1 << ToLarger << "100.0";
        QTest::newRow("padding") << 0.1 << 2 << ToLarger << "0.10";
        QTest::newRow("zero") << 0.0 << 1 << ToLarger << "0.0";
        QTest::newRow("no decimals") << 2.5 << 0 << ToLarger << "3";
        QTest::newRow("negative") << -3.5 << 1 << ToLarger << "-3.5";
        // -3.25 lies midway between -3.3 and -3.2, and the larger of the two is -3.2. AwayFromZero
        // turns the same value into -3.3.
        QTest::newRow("negative half to the larger") << -3.25 << 1 << ToLarger << "-3.2";
        QTest::newRow("negative half to the larger, two decimals") << -0.125 << 2 << ToLarger << "-0.12";
        QTest::newRow("negative past the half") << -3.2500001 << 1 << ToLarger << "-3.3";
        QTest::newRow("negative half away from zero") << -3.25 << 1 << AwayFromZero << "-3.3";
        QTest::newRow("positive half away from zero") << 5.25 << 1 << AwayFromZero << "5.3";
        QTest::newRow("negative below the half, away from zero") << -0.145 << 2 << AwayFromZero << "-0.14";
    }
    void fixedDecimal() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(quorvane::Halfway, halfway);
        QFETCH(QString, expected);
        QCOMPARE(quorvane::fixedDecimal(value, decimals, halfway), expected);
    }

    void roundHalfUp_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<long long>("expected");
        QTest::newRow("half up") << 16.5 << 17LL;
        QTest::newRow("below half") << 16.49 << 16LL;
        // Adding 0.5 to this value in double arithmetic gives exactly 1, so rounding by
        // floor(value + 0.5) would return 1 instead of 0.
        QTest::newRow("largest double below a half") << 0.49999999999999994 << 0LL;
        // std::round would give -3 here, since it moves halves away from zero.
        QTest::newRow("negative half toward larger") << -2.5 << -2LL;
        QTest::newRow("whole") << 31.0 << 31LL;
    }
    void roundHalfUp() {
        QFETCH(double, value);
        QFETCH(long long, expected);
        QCOMPARE(quorvane::roundHalfUp(value), expected);
    }
};

QTEST_GUILESS_MAIN(NumberFormTest)
#include "NumberFormTest.moc"
