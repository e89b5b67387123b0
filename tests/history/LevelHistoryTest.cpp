/*
 * Feeds numbered readings into a level history and checks its two views of them: running figures
 * over everything since the last reset, and a ring of the newest readings for drawing a line. Each
 * test builds its own history with a small capacity, so it is easy to work out which readings the
 * ring has dropped. The joined flag ties a reading to the one before it, and the tests follow it
 * through overwriting, gaps, windows and resets.
 */
#include "history/LevelHistory.h"

#include <QTest>

#include <cmath>

using namespace quorvane;

namespace {

const QDateTime lessonStart(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);

// The second is an offset from lessonStart, so a reading can be built again later and compared
// whole with what the ring returns.
LevelSample reading(int second, double dba, LevelName zone = LevelName::Green) {
    return LevelSample{lessonStart.addSecs(second), dba, zone};
}

} // namespace

class LevelHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Leq is the energy average: 10·log10 of the mean of 10^(L/10), worked out by hand.
    void figuresFollowTheReadings_data() {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<double>("leq");
        QTest::addColumn<double>("loudest");
        QTest::newRow("one reading") << QList<double>{60} << 60.0 << 60.0;
        QTest::newRow("equal readings") << QList<double>{55, 55, 55, 55} << 55.0 << 55.0;
        // 10·log10((10^6 + 10^7) / 2) = 10·log10(5.5·10^6) = 67.404
        QTest::newRow("60 and 70") << QList<double>{60, 70} << 67.40363 << 70.0;
        // One loud reading outweighs many quiet ones: 10·log10((9·10^4 + 10^9) / 10) = 80.000039
        QTest::newRow("nine at 40, one at 90")
            << QList<double>{40, 40, 40, 40, 40, 40, 40, 40, 40, 90} << 80.00039 << 90.0;
    }
    void figuresFollowTheReadings() {
        QFETCH(QList<double>, levels);
        QFETCH(double, leq);
        QFETCH(double, loudest);
        // Four slots are fewer than the ten levels of the last row, so its figures can only be
        // right if they don't depend on what the ring holds.
        LevelHistory history(4);
        for (qsizetype index = 0; index < levels.size(); ++index) {
            history.add(reading(static_cast<int>(index), levels[index]));
        }
        const auto& figures = history.figures();
        QCOMPARE(figures.readings, levels.size());
        // The expected values are written to five decimals, so they are compared within 1e-4
        // rather than for equality.
        QVERIFY2(std::abs(*figures.leq - leq) < 1e-4, qPrintable(QString::number(*figures.leq, 'f', 6)));
        QCOMPARE(figures.loudest->dba, loudest);
        // The figures count every reading since the reset, not only those the ring still holds.
        QCOMPARE(history.size(), std::min<qsizetype>(levels.size(), 4));
    }

    void sharesOfTimeInEachZone() {
        // Eight readings fit easily. Green occurs 4 times, 4/8 = 0.5; orange twice, 0.25; red and
        // max once each, 0.125.
        LevelHistory history(100);
        const std::array zones{LevelName::Green, LevelName::Green, LevelName::Orange, LevelName::Red,
                               LevelName::Green, LevelName::Max,   LevelName::Orange, LevelName::Green};
        for (std::size_t index = 0; index < zones.size(); ++index) {
            history.add(reading(static_cast<int>(index), 60, zones[index]));
        }
        const auto& figures = history.figures();
        QCOMPARE(figures.share(LevelName::Green), 0.5);
        QCOMPARE(figures.share(LevelName::Orange), 0.25);
        QCOMPARE(figures.share(LevelName::Red), 0.125);
        QCOMPARE(figures.share(LevelName::Max), 0.125);
        // Without readings there is nothing to divide by, and the share is 0 rather than NaN.
        QCOMPARE(LevelFigures{}.share(LevelName::Green), 0.0);
    }

    void theRingKeepsTheNewestAndForgetsTheLineIntoTheOldest() {
        // Seconds 0 to 4 go into three slots, so 0 and 1 are overwritten and index 0 is the oldest
        // one left, second 2.
        LevelHistory history(3);
        for (int second = 0; second < 5; ++second) {
            history.add(reading(second, 50 + second));
        }
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.at(0).sample, reading(2, 52));
        QCOMPARE(history.at(2).sample, reading(4, 54));
        // Second 2 followed second 1 when it was added, but that reading is gone, so no line may
        // lead into it.
        QCOMPARE(history.at(0).joined, false);
        QCOMPARE(history.at(1).joined, true);
    }

    void aGapBreaksTheLine() {
        LevelHistory history(10);
        history.add(reading(0, 50));
        history.add(reading(1, 51));
        // The gap touches only the next reading: 52 starts a new line and 53 joins on to it.
        history.noteGap();
        history.add(reading(5, 52));
        history.add(reading(6, 53));
        const std::array joined{false, true, false, true};
        for (qsizetype index = 0; index < history.size(); ++index) {
            QCOMPARE(history.at(index).joined, joined[static_cast<std::size_t>(index)]);
        }
        // A window that starts inside a stretch starts a line of its own.
        const auto points = history.pointsSince(lessonStart.addSecs(6));
        // The start of the window is inclusive: the reading at second 6 is in, the one at second 5
        // is not.
        QCOMPARE(points.size(), std::size_t(1));
        QCOMPARE(points.front().joined, false);
    }

    void resetStartsAfresh() {
        LevelHistory history(3);
        history.add(reading(0, 80));
        history.add(reading(1, 81));
        history.reset();
        QCOMPARE(history.size(), 0);
        QCOMPARE(history.figures(), LevelFigures{});
        history.add(reading(2, 40));
        // If 80 and 81 still counted, the average would be close to 79.
        QCOMPARE(*history.figures().leq, 40.0);
        QCOMPARE(history.at(0).joined, false);
        // Past the room the first lesson used, and round the ring.
        for (int second = 3; second < 7; ++second) {
            history.add(reading(second, 40));
        }
        // Five readings since the reset, seconds 2 to 6, leave 4, 5 and 6 in the three slots.
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.at(0).sample, reading(4, 40));
        QCOMPARE(history.at(2).sample, reading(6, 40));
        QCOMPARE(history.at(0).joined, false);
        QCOMPARE(history.at(2).joined, true);
    }

    void oneHourAtThePollRate() {
        // An hour is 3,600,000 ms, and 3,600,000 / 700 = 5142.86 gives 5143 slots, so the fraction
        // isn't cut off. The second call sets its own span: 60 s at one reading a second is 60.
        QCOMPARE(LevelHistory::capacityFor(std::chrono::milliseconds(700)), 5143);
        QCOMPARE(LevelHistory::capacityFor(std::chrono::milliseconds(1000), std::chrono::minutes(1)), 60);
    }
};

QTEST_GUILESS_MAIN(LevelHistoryTest)
#include "LevelHistoryTest.moc"
