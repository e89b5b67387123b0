#include "views/level/FlashClock.h"
#include "support/EventCounter.h"
#include "views/colour/ColourWell.h"
#include "views/level/DomeWidget.h"

#include <QHBoxLayout>
#include <QtTest>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

constexpr auto phase = 40ms;
constexpr int patience = 5000; // ms

// A dome and a well that previews the flashing colour, in one window.
struct FlashingWindow {
    QWidget window;
    DomeWidget* dome = new DomeWidget({.colourChange = 1ms, .flashPhase = phase, .needleGlide = 1ms});
    ColourWell* well = new ColourWell(phase);

    FlashingWindow() {
        auto* row = new QHBoxLayout(&window);
        row->addWidget(dome);
        row->addWidget(well);
        dome->setColour(QColor(Qt::red));
        well->setColour(QColor(Qt::red));
        well->setBlinking(true);
    }

    FlashClock* clock() const { return window.findChild<FlashClock*>(); }
};

} // namespace

class FlashClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The dome's flash begins with a full phase, even in the middle of the well's blinking, and
    // from then on both switch in the same turn of the event loop, on one timer.
    void theDomeAndTheWellFlashOnOneBeat() {
        FlashingWindow flashing;
        flashing.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flashing.window));
        QTRY_COMPARE_WITH_TIMEOUT(flashing.well->opacity(), FlashBlinker::dimmedOpacity, patience);

        flashing.dome->setFlashing(true);
        QCOMPARE(flashing.dome->opacity(), 1.0);
        QCOMPARE(flashing.well->opacity(), 1.0);
        const testing::EventCounter timers(QEvent::Timer);
        int switches = 0;
        double shown = 1.0;
        QElapsedTimer watch;
        watch.start();
        while (switches < 6 && watch.elapsed() < patience) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCOMPARE(flashing.well->opacity(), flashing.dome->opacity());
            if (flashing.dome->opacity() != shown) {
                shown = flashing.dome->opacity();
                ++switches;
            }
        }
        QCOMPARE(switches, 6);
        QVERIFY(flashing.clock());
        const auto receivers = timers.receivers();
        for (const auto* woken : receivers) {
            QVERIFY2(woken->parent() == flashing.clock() || woken == flashing.clock(),
                     woken->metaObject()->className());
        }
    }

    // The beat runs while anything flashes, and stops with the last.
    void theBeatStopsWithTheLastToFlash() {
        FlashingWindow flashing;
        flashing.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flashing.window));
        flashing.dome->setFlashing(true);
        QVERIFY(flashing.clock() && flashing.clock()->isRunning());
        flashing.dome->setFlashing(false);
        QVERIFY(flashing.clock()->isRunning());
        QCOMPARE(flashing.dome->opacity(), 1.0);
        flashing.well->setBlinking(false);
        QVERIFY(!flashing.clock()->isRunning());
        QCOMPARE(flashing.well->opacity(), 1.0);
    }
};

QTEST_MAIN(FlashClockTest)
#include "FlashClockTest.moc"
