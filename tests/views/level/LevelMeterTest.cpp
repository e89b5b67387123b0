/*
 * Checks that a gliding needle costs few wake-ups and repaints. A shown meter is brought to a
 * first level, then an application-wide event filter counts timer and paint events until the glide
 * to a second level ends. The counts are held against the pixels travelled and the frames that fit
 * in the glide.
 */
#include "views/level/LevelMeter.h"

#include <QtTest>

#include <cmath>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

constexpr int patience = 5000; // ms

// Counts what wakes the event loop and what the meter draws.
class Wakeups : public QObject {
public:
    explicit Wakeups(QObject* meter)
        : meter_(meter) {}
    int timers = 0;
    int paints = 0;

protected:
    // Installed on the application, it sees the events of other objects too, so a timer counts
    // whoever owns it, a paint only when the meter receives it. Returning false lets each event go
    // on to its receiver.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            ++timers;
        } else if (event->type() == QEvent::Paint && receiver == meter_) {
            ++paints;
        }
        return false;
    }

private:
    QObject* meter_;
};

} // namespace

class LevelMeterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The needle glides to a new reading, waking the window only for frames that move it.
    void glideWakesOnlyForFramesThatMoveTheNeedle_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("a few pixels up") << 60.0 << 61.0;
        QTest::newRow("a few pixels down") << 61.0 << 60.0;
        QTest::newRow("across the track") << 40.0 << 88.0;
    }

    void glideWakesOnlyForFramesThatMoveTheNeedle() {
        QFETCH(double, from);
        QFETCH(double, to);
        LevelMeter meter(LiveLevelTiming{.needleGlide = 400ms});
        DeviceConfig draft;
        draft.threshOrange = 60;
        draft.threshRed = 70;
        draft.threshMax = 80;
        meter.setThresholds(draft, QStringLiteral("dBA"));
        meter.resize(400, meter.sizeHint().height());
        meter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&meter));
        meter.setLevel(from);
        QCoreApplication::processEvents();
        const double start = meter.needleShown();

        Wakeups wakeups(&meter);
        qApp->installEventFilter(&wakeups);
        meter.setLevel(to);
        // Checked before the event loop runs again, so the wait below cannot pass on a glide that
        // never began.
        QVERIFY(meter.isGliding());
        QTRY_VERIFY_WITH_TIMEOUT(!meter.isGliding(), patience);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&wakeups);

        QCOMPARE(meter.needleShown(), *meter.needleTarget());
        // Needle positions are percentages: from 60 to 61 on a scale of 30 to 95 is 1/65, or 1.54
        // %, about 6 pixels of 400. That allows 7 timers; across the track the 26 frames set the
        // limit instead.
        const auto pixels =
            static_cast<int>(std::lround(std::abs(meter.needleShown() - start) / 100 * meter.width()));
        QVERIFY(pixels > 0);
        // At most one wake-up per pixel, and never more than one a frame of the glide.
        const int frames = 400 / 16 + 1;
        QVERIFY2(wakeups.timers <= std::min(pixels, frames) + 1,
                 qPrintable(QStringLiteral("%1 wake-ups for %2 pixels").arg(wakeups.timers).arg(pixels)));
        QVERIFY2(
            wakeups.paints >= 1 && wakeups.paints <= wakeups.timers + 1,
            qPrintable(QStringLiteral("%1 paints, %2 wake-ups").arg(wakeups.paints).arg(wakeups.timers)));
    }
};

QTEST_MAIN(LevelMeterTest)
#include "LevelMeterTest.moc"
