/*
 * Checks the arithmetic of the level scale without any widget: where its top lies, where a level
 * falls on it in percent, and which tick labels are left once crowded ones are dropped. The layout
 * test feeds the first two into the third, so a wrong top or position shows there as well.
 */
#include "views/level/LevelTicks.h"

#include <QTest>

using namespace quorvane;

namespace {

// The five ticks of the live meter for these thresholds, labelled with their whole value.
QList<LevelTick> meterTicks(double orange, double red, double max, double top) {
    const auto label = [](double value) { return QString::number(value, 'f', 0); };
    // The flag marks the two ends of the scale, and the layout test expects both to survive
    // whatever the thresholds are. The three between keep their given order, even when their
    // values are not ascending.
    return {{scaleBottomDba, label(scaleBottomDba), true},
            {orange, label(orange), false},
            {red, label(red), false},
            {max, label(max), false},
            {top, label(top) + QStringLiteral(" dBA"), true}};
}

QStringList labels(const QList<LevelTick>& ticks) {
    QStringList texts;
    for (const auto& tick : ticks) {
        texts.append(tick.label);
    }
    return texts;
}

DeviceConfig thresholds(double orange, double red, double max) {
    DeviceConfig config;
    config.threshOrange = orange;
    config.threshRed = red;
    config.threshMax = max;
    return config;
}

} // namespace

class LevelTicksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutDropsCrowdedTicks_data() {
        QTest::addColumn<double>("orange");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("top");
        QTest::addColumn<QStringList>("drawn");

        QTest::newRow("spread out") << 60.0 << 70.0 << 80.0 << 95.0
                                    << QStringList{"30", "60", "70", "80", "95 dBA"};
        // With a top of 90 these stand at 50, 53.3 and 56.7 %. The last is also dropped, 6.7 from
        // orange, the last tick kept.
        QTest::newRow("crowding the one before")
            << 60.0 << 62.0 << 64.0 << 90.0 << QStringList{"30", "60", "90 dBA"};
        QTest::newRow("a threshold on the bottom")
            << 30.0 << 70.0 << 80.0 << 95.0 << QStringList{"30", "70", "80", "95 dBA"};
        // Out of order, the red threshold lies close under the top, which removes it.
        QTest::newRow("crowding the top")
            << 50.0 << 88.0 << 60.0 << 90.0 << QStringList{"30", "50", "90 dBA"};
        // Orange stands at 83.3 %; red at 66.7 % and max at 75 % lie behind it, so both go.
        QTest::newRow("out of order") << 80.0 << 70.0 << 75.0 << 90.0 << QStringList{"30", "80", "90 dBA"};
    }
    void layoutDropsCrowdedTicks() {
        QFETCH(double, orange);
        QFETCH(double, red);
        QFETCH(double, max);
        QFETCH(double, top);
        QFETCH(QStringList, drawn);

        QCOMPARE(scaleTopDba(thresholds(orange, red, max)), top);
        // The layout knows no scale of its own: it places ticks through this callback, which needs
        // the same top as the last tick.
        const auto laidOut = layoutTicks(meterTicks(orange, red, max, top),
                                         [top](double value) { return meterPosition(value, top); });
        QCOMPARE(labels(laidOut), drawn);
        QVERIFY(laidOut.first().end);
        QVERIFY(laidOut.last().end);
    }

    void positionsOnTheTrack_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("position");

        QTest::newRow("below the bottom") << 25.0 << 95.0 << 0.0;
        QTest::newRow("the bottom") << 30.0 << 95.0 << 0.0;
        QTest::newRow("orange threshold") << 60.0 << 95.0 << 46.2;
        QTest::newRow("red threshold") << 70.0 << 95.0 << 61.5;
        QTest::newRow("flash threshold") << 80.0 << 95.0 << 76.9;
        QTest::newRow("the top") << 95.0 << 95.0 << 100.0;
        QTest::newRow("above the top") << 120.0 << 95.0 << 100.0;
    }
    void positionsOnTheTrack() {
        QFETCH(double, level);
        QFETCH(double, top);
        QFETCH(double, position);
        // Rounded to one decimal to match the table: (60 - 30) / (95 - 30) is 46.15 %, which
        // becomes 46.2.
        QCOMPARE(std::round(meterPosition(level, top) * 10) / 10, position);
    }

    void topIsAtLeastNinety() {
        // A flash threshold of 70 plus 15 would give 85, so the floor of 90 applies; 80.5 gives
        // 95.5, not rounded to a whole number.
        QCOMPARE(scaleTopDba(thresholds(50, 60, 70)), 90.0);
        QCOMPARE(scaleTopDba(thresholds(60, 70, 80.5)), 95.5);
    }
};

QTEST_GUILESS_MAIN(LevelTicksTest)
#include "LevelTicksTest.moc"
