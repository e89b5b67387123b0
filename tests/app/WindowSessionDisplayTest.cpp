/*
 * Opens real main windows on a display and checks how size, position and maximised state pass from
 * one run to the next. start() builds a session over a scripted transport, shows its window and
 * waits until it is exposed. A test ends a run by closing the window and letting the session go
 * out of scope, then calls start() again. The settings made in init() outlive the sessions and
 * carry the record between them, and each test gets a fresh folder.
 */
#include "app/WindowSession.h"

#include "store/DeviceStore.h"
#include "support/ScriptedTransport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorvane;
using app::WindowSession;

// Each session is one run of the program: the window as it opens, and closed at the end.
class WindowSessionDisplayTest : public QObject {
    Q_OBJECT

private:
    // Declared before the settings, so that at destruction they are written out and closed before
    // their folder is removed.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QSettings> settings_;

    std::unique_ptr<WindowSession> start() {
        auto session = std::make_unique<WindowSession>(
            *settings_,
            MainWindowParts{
                .store = std::make_unique<DeviceStore>(std::make_unique<testing::ScriptedTransport>()),
                .preferenceStore = std::make_unique<QSettings>(
                    folder_->filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
                .splash = SplashTiming{std::chrono::milliseconds(0), std::chrono::milliseconds(1)},
            });
        session->window().show();
        // QVERIFY returns without a value and cannot stand in a function that returns one, so a
        // window that never appears ends the whole program.
        if (!QTest::qWaitForWindowExposed(&session->window())) {
            qFatal("the window was never shown");
        }
        return session;
    }

private Q_SLOTS:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        settings_ = std::make_unique<QSettings>(folder_->filePath(QStringLiteral("settings.ini")),
                                                QSettings::IniFormat);
    }

    void firstStartOpensAtTheDefaultSize() {
        const auto session = start();
        QCOMPARE(session->window().objectName(), QStringLiteral("main"));
        QCOMPARE(session->window().windowTitle(), QStringLiteral("Quorvane Configurator"));
        // The window system may apply a size or position later, hence the waiting comparisons.
        QTRY_COMPARE(session->window().size(), QSize(1120, 800));
        QVERIFY(!session->restoreFailure());
    }

    void refusesToShrinkBelowTheMinimum() {
        const auto session = start();
        session->window().resize(400, 300);
        QTRY_COMPARE(session->window().size(), QSize(900, 640));
        // The lower bound must not come from a fixed size: growing stays unlimited.
        QCOMPARE(session->window().maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    void comesBackWhereAndHowItWasLeft() {
        {
            const auto session = start();
            session->window().resize(1000, 700);
            session->window().move(140, 90);
            QTRY_COMPARE(session->window().size(), QSize(1000, 700));
            QTRY_COMPARE(session->window().pos(), QPoint(140, 90));
            QVERIFY(session->window().close());
        }
        const auto again = start();
        QTRY_COMPARE(again->window().size(), QSize(1000, 700));
        QTRY_COMPARE(again->window().pos(), QPoint(140, 90));
        QVERIFY(!again->restoreFailure());
    }

    void comesBackMaximised() {
        {
            const auto session = start();
            session->window().showMaximized();
            QTRY_VERIFY(session->window().isMaximized());
            QVERIFY(session->window().close());
        }
        const auto again = start();
        QTRY_VERIFY(again->window().isMaximized());
    }

    void anUnreadableRecordIsReportedAndTheWindowStillOpens() {
        // Written before the session starts, under the key of the window named "main", whose name
        // the failure must mention.
        settings_->setValue(QStringLiteral("window-state/main/geometry"), QByteArray("not a geometry"));
        const auto session = start();
        QVERIFY(session->restoreFailure());
        QVERIFY(session->restoreFailure()->contains(QStringLiteral("main")));
        QTRY_COMPARE(session->window().size(), QSize(1120, 800));
    }
};

// Written out instead of QTEST_MAIN, because the environment has to change before the application
// object exists.
int main(int argc, char** argv) {
    // No session bus: under Xvfb libdbus would launch one through the display, and Qt's D-Bus
    // thread leaves a read buffer of libdbus behind at exit. These tests need no bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QApplication application(argc, argv);
    WindowSessionDisplayTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "WindowSessionDisplayTest.moc"
