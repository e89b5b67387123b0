// The program's own window with --mock, built as the program builds it, connects to the simulated
// indicator at MOCK0 through its top bar.
#include "DesktopWindow.h"
#include "DeviceStore.h"
#include "Style.h"
#include "TaskOutcome.h"
#include "WindowSession.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvane;

class WindowMockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The preferences and the simulated indicator's settings stay out of the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // A default-constructed QSettings finds its store by these two names, so both must be set
        // before clear() or it would empty another store.
        QCoreApplication::setOrganizationName(QStringLiteral("Brindlex-test"));
        QCoreApplication::setApplicationName(QStringLiteral("WindowMockTest"));
        QSettings().clear();
        registerFonts();
    }

    void cleanupTestCase() { QSettings().clear(); }

    // Follows one connection from the idle window to its closing, checking the store and the
    // widgets against each other. The widgets are found by object name, so renaming one in the
    // window makes findChild return null here.
    void connectsToTheSimulatedIndicator() {
        // Declared before the session, so the folder and the settings file in it outlive the
        // window that uses them.
        QTemporaryDir folder;
        QSettings geometry(folder.filePath(QStringLiteral("geometry.ini")), QSettings::IniFormat);
        host::CommandLine options;
        options.mock = true;
        host::WindowSession session(geometry, host::desktopWindowParts(options, nullptr));
        auto& window = session.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.store().isMock());

        auto* connectButton = window.findChild<QPushButton*>(QStringLiteral("connectButton"));
        // A click on a disabled button does nothing, so the test waits for the button first.
        QTRY_VERIFY_WITH_TIMEOUT(connectButton->isEnabled(), testing::taskPatience);
        QCOMPARE(connectButton->text(), QStringLiteral("Connect"));
        QTest::mouseClick(connectButton, Qt::LeftButton);

        auto* stateText = window.findChild<QLabel*>(QStringLiteral("stateText"));
        // The wait keeps the event loop turning while the connection is made. The single checks
        // after it rely on the port name being shown by then.
        QTRY_COMPARE_WITH_TIMEOUT(stateText->text(), QStringLiteral("MOCK0"), testing::taskPatience);
        QCOMPARE(window.store().state(), ConnectionState::Connected);
        QCOMPARE(connectButton->text(), QStringLiteral("Disconnect"));
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("portChooser"))->isVisible());
        // Polled on its own, as the gauge need not appear in the same moment as the port name.
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QWidget*>(QStringLiteral("batteryGauge"))->isVisible(),
                                 testing::taskPatience);
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("mockBanner"))->isVisible());
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("errorBanner"))->isVisible());

        QVERIFY(window.close());
    }
};

QTEST_MAIN(WindowMockTest)
#include "WindowMockTest.moc"
