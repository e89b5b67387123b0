/*
 * Pins down two ways of rounding that differ on negative halves: fixedDecimal() moves them away
 * from zero, roundHalfUp() toward the larger number. Both work on the value the double really
 * holds.
 */
#include "NumberForm.h"

#include <QTest>

using namespace quorvane;

class NumberFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixedDecimal_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole number gains its decimal") << 72.0 << 1 << "72.0";
        // 5.25 is exact in binary; rounding halves to even would give 5.2.
        QTest::newRow("exact half goes to the larger") << 5.25 << 1 << "5.3";
        QTest::newRow("exact half, two decimals") << 0.125 << 2 << "0.13";
        QTest::newRow("held just below the half") << 0.145 << 2 << "0.14";
        // The nearest double to 1.005 is about 1.00499999999999989, so it rounds down.
        QTest::newRow("held just above the half") << 1.005 << 2 << "1.00";
        QTest::newRow("carry through nines") << 9.96 << 1 << "10.0";
        QTest::newRow("carry into a new digit") << 99.95 << 1 << "100.0";
        QTest::newRow("padding") << 0.1 << 2 << "0.10";
        QTest::newRow("zero") << 0.0 << 1 << "0.0";
        QTest::newRow("no decimals") << 2.5 << 0 << "3";
        QTest::newRow("negative half away from zero") << -3.25 << 1 << "-3.3";
        QTest::newRow("negative") << -3.5 << 1 << "-3.5";
    }
    void fixedDecimal() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        // Qualified because the slot of the same name hides the function.
        QCOMPARE(quorvane::fixedDecimal(value, decimals), expected);
    }

    void roundHalfUp_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<long long>("expected");
        QTest::newRow("half up") << 16.5 << 17LL;
        QTest::newRow("below half") << 16.49 << 16LL;
        // Adding 0.5 and taking the floor would give 1, since the sum itself rounds to 1.0.
        QTest::newRow("largest double below a half") << 0.49999999999999994 << 0LL;
        // fixedDecimal() turns -3.25 into -3.3, but here -2.5 becomes -2.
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
