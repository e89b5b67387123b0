/*
 * Builds level samples from fixed times, loudness values and thresholds and compares the CSV bytes
 * they turn into, line endings included, with the exact text expected.
 */
#include "history/LevelCsv.h"

#include <QTest>

using namespace quorvane;

namespace {

// Gives every row the same limits, so the zone in a line follows from the level alone: 42.0 is
// under 60 and green, 95.0 is over 90 and max.
DeviceConfig thresholds() {
    DeviceConfig config;
    config.threshOrange = 60;
    config.threshRed = 75;
    config.threshMax = 90;
    return config;
}

} // namespace

class LevelCsvTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void header() { QCOMPARE(levelCsvHeader(), QByteArray("time,dBA,zone\r\n")); }

    void lines_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<double>("dba");
        QTest::addColumn<QByteArray>("line");
        const QDate day(2026, 12, 15);
        QTest::newRow("green, UTC") << QDateTime(day, QTime(9, 30, 0, 250), Qt::UTC) << 42.0
                                    << QByteArray("2026-12-15T09:30:00.250Z,42.0,green\r\n");
        // A limit belongs to the zone it opens: 60.0 against 60 is already orange.
        QTest::newRow("on the orange threshold") << QDateTime(day, QTime(9, 30), Qt::UTC) << 60.0
                                                 << QByteArray("2026-12-15T09:30:00.000Z,60.0,orange\r\n");
        QTest::newRow("red, rounded to one decimal") << QDateTime(day, QTime(9, 30), Qt::UTC) << 80.26
                                                     << QByteArray("2026-12-15T09:30:00.000Z,80.3,red\r\n");
        // 10:30 at an offset of 3600 s is 09:30 UTC.
        QTest::newRow("max, written in UTC from another zone")
            << QDateTime(day, QTime(10, 30), Qt::OffsetFromUTC, 3600) << 95.0
            << QByteArray("2026-12-15T09:30:00.000Z,95.0,max\r\n");
    }

    void lines() {
        QFETCH(QDateTime, at);
        QFETCH(double, dba);
        QFETCH(QByteArray, line);
        QCOMPARE(levelCsvLine(levelSample(at, dba, thresholds())), line);
    }
};

QTEST_GUILESS_MAIN(LevelCsvTest)
#include "LevelCsvTest.moc"
