#include "DesktopWindow.h"

#include "FirstPaintProbe.h"
#include "LiveLevelPanel.h"
#include "TopBar.h"
#include "UpdateOverlay.h"
#include "WindowSession.h"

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
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The program's first frame is the splash alone; the interior and the panels it covers are
    // built after it.
    void thePanelsFollowTheFirstFrame() {
        const QTemporaryDir folder;
        QSettings geometry(folder.filePath(QStringLiteral("geometry.ini")), QSettings::IniFormat);
        auto parts = host::desktopWindowParts({.mock = true}, nullptr);
        parts.interiorAfterFirstFrame = true;
        host::WindowSession session(geometry, std::move(parts));
        auto& window = session.window();
        const FirstPaintProbe<bool> probe(window, [&window] {
            return window.findChild<LiveLevelPanel*>() != nullptr || window.findChild<TopBar*>() != nullptr;
        });

        host::showWithPanels(window);
        QTRY_VERIFY(probe.atFirstPaint.has_value());
        QVERIFY(!*probe.atFirstPaint);
        QTRY_VERIFY(window.findChild<LiveLevelPanel*>() != nullptr);
        QVERIFY(window.findChild<TopBar*>() != nullptr);
        QVERIFY(window.findChild<UpdateOverlay*>() != nullptr);
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("cardPlace0")) == nullptr);
    }
};

QTEST_MAIN(DesktopWindowTest)
#include "DesktopWindowTest.moc"
