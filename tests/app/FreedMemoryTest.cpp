/*
 * Counts how often the trim callback runs as a window settles, with the two events that trigger it
 * kept apart: a short splash ends by itself, while the update answer waits behind a gate.
 */
#include "app/FreedMemory.h"

#include "app/DesktopWindow.h"
#include "appupdate/AppUpdateState.h"
#include "support/AppUpdateFakeSource.h"
#include "views/window/Splash.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <chrono>

using namespace quorvane;
using namespace quorvane::testing;

class FreedMemoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Once when the splash has gone and once when the update check has answered, whichever comes
    // first; nothing later asks again.
    void theHeapIsTrimmedWhenTheWindowHasSettled() {
        const auto source = std::make_shared<FakeAppUpdateSource>();
        auto parts = app::desktopWindowParts({.simulated = true}, source);
        parts.splash = SplashTiming{std::chrono::milliseconds(100), std::chrono::milliseconds(1)};
        MainWindow window(std::move(parts));
        int trims = 0;
        app::returnFreedMemoryWhenSettled(window, [&trims] { ++trims; });

        window.show();
        QTRY_VERIFY(window.findChild<Splash*>() == nullptr);
        QTRY_COMPARE(trims, 1);
        // The check has been made but its answer is still held back, so the splash alone caused
        // the first trim.
        QCOMPARE(source->checks, 1);

        source->checkGate.open();
        QTRY_COMPARE(trims, 2);
        // Dismissing is a further change to the update state; the event pass lets any trim it
        // queued run before the count is compared.
        window.appUpdate().dismiss();
        QCoreApplication::processEvents();
        QCOMPARE(trims, 2);
    }
};

QTEST_MAIN(FreedMemoryTest)
#include "FreedMemoryTest.moc"
