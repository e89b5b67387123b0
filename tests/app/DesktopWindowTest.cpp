/*
 * Shows a simulated window with its interior deferred and checks what exists at its first paint
 * and what follows. A probe records the answer at that moment, because by the time a wait returns
 * the interior may already be built.
 */
#include "app/DesktopWindow.h"

#include "app/WindowSession.h"
#include "support/FirstPaintProbe.h"
#include "views/firmware/FirmwareUpdateOverlay.h"
#include "views/level/LiveLevelCard.h"
#include "views/window/TopBar.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvane;
using namespace quorvane::testing;

class DesktopWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode keeps standard paths away from the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The program's first frame is the splash alone; the interior and the panels it covers are
    // built after it.
    void theCardsFollowTheFirstFrame() {
        const QTemporaryDir folder;
        QSettings geometry(folder.filePath(QStringLiteral("geometry.ini")), QSettings::IniFormat);
        auto parts = app::desktopWindowParts({.simulated = true}, nullptr);
        parts.interiorAfterFirstFrame = true;
        app::WindowSession session(geometry, std::move(parts));
        auto& window = session.window();
        // Set up before the window is shown, or the first paint could pass unrecorded.
        const FirstPaintProbe<bool> probe(window, [&window] {
            return window.findChild<LiveLevelCard*>() != nullptr || window.findChild<TopBar*>() != nullptr;
        });

        app::showWithCards(window);
        QTRY_VERIFY(probe.atFirstPaint.has_value());
        // Neither the card nor the bar existed at the first paint; the lines below wait for them.
        QVERIFY(!*probe.atFirstPaint);
        QTRY_VERIFY(window.findChild<LiveLevelCard*>() != nullptr);
        QVERIFY(window.findChild<TopBar*>() != nullptr);
        QVERIFY(window.findChild<FirmwareUpdateOverlay*>() != nullptr);
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("cardPlace0")) == nullptr);
    }
};

QTEST_MAIN(DesktopWindowTest)
#include "DesktopWindowTest.moc"
