// The program's own window with --mock, built as the program builds it, connects to the simulated
// indicator at MOCK0 through its top bar.
#include "app/DesktopWindow.h"
#include "app/WindowSession.h"
#include "firmware/FirmwareStatus.h"
#include "store/DeviceStore.h"
#include "store/FirmwareUpdateProgress.h"
#include "support/TaskOutcome.h"
#include "views/settings/ConfigurationCard.h"
#include "views/style/Style.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvane;

class WindowSimulatedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The preferences and the simulated indicator's settings stay out of the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // Both names come before the first QSettings() without arguments, which looks them up to
        // choose its store. cleanupTestCase empties that same store again.
        QCoreApplication::setOrganizationName(QStringLiteral("Brindlex-test"));
        QCoreApplication::setApplicationName(QStringLiteral("WindowSimulatedTest"));
        QSettings().clear();
        registerFonts();
    }

    void cleanupTestCase() { QSettings().clear(); }

    // Covers the connection alone, without the cards that the next test adds. State text, button
    // text and store must agree once the port name is shown.
    void connectsToTheSimulatedIndicator() {
        QTemporaryDir folder;
        // An INI file in the temporary folder holds the window geometry, so a size or position
        // kept by an earlier run can't affect this one.
        QSettings geometry(folder.filePath(QStringLiteral("geometry.ini")), QSettings::IniFormat);
        app::CommandLine options;
        options.simulated = true;
        app::WindowSession session(geometry, app::desktopWindowParts(options, nullptr));
        auto& window = session.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.store().isSimulated());

        auto* connectButton = window.findChild<QPushButton*>(QStringLiteral("connectButton"));
        // The click below is sent once and not repeated, so it has to wait until the button
        // accepts it.
        QTRY_VERIFY_WITH_TIMEOUT(connectButton->isEnabled(), testing::taskPatience);
        QCOMPARE(connectButton->text(), QStringLiteral("Connect"));
        QTest::mouseClick(connectButton, Qt::LeftButton);

        auto* stateText = window.findChild<QLabel*>(QStringLiteral("stateText"));
        QTRY_COMPARE_WITH_TIMEOUT(stateText->text(), QStringLiteral("MOCK0"), testing::taskPatience);
        QCOMPARE(window.store().state(), ConnectionState::Connected);
        QCOMPARE(connectButton->text(), QStringLiteral("Disconnect"));
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("portChooser"))->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QWidget*>(QStringLiteral("batteryGauge"))->isVisible(),
                                 testing::taskPatience);
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("mockBanner"))->isVisible());
        QVERIFY(!window.findChild<QWidget*>(QStringLiteral("errorBanner"))->isVisible());

        QVERIFY(window.close());
    }

    // Runs the whole path in one session: connect, update without a further click, then change one
    // threshold and save it. The later steps need the earlier ones, since the slider is used only
    // after the update has ended and the link is back.
    void updatesTheSimulatedIndicatorByItselfWithTheCardsInPlace() {
        // A simulated indicator on its old firmware and its factory settings, as on a first start.
        QSettings simulatedStore(QStringLiteral("Brindlex"), QStringLiteral("Quorvane Configurator"));
        simulatedStore.remove(QStringLiteral("quorvane.simulated.firmware"));
        simulatedStore.remove(QStringLiteral("quorvane.simulated.config"));
        // Writes the removals out before the session is built, so the simulated indicator finds
        // neither key when it starts.
        simulatedStore.sync();

        QTemporaryDir folder;
        QSettings geometry(folder.filePath(QStringLiteral("geometry.ini")), QSettings::IniFormat);
        app::CommandLine options;
        options.simulated = true;
        app::WindowSession session(geometry, app::desktopWindowParts(options, nullptr));
        auto& window = session.window();
        app::addCards(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* connectButton = window.findChild<QPushButton*>(QStringLiteral("connectButton"));
        QTRY_VERIFY_WITH_TIMEOUT(connectButton->isEnabled(), testing::taskPatience);
        QTest::mouseClick(connectButton, Qt::LeftButton);
        // Connecting is the only input given, so an update that appears here was started by the
        // program. This wait also has to come first because the next one dereferences update() at
        // each poll.
        QTRY_VERIFY_WITH_TIMEOUT(window.store().update().has_value(), testing::taskPatience);
        // The whole transfer and restart get up to two minutes (120000 ms).
        QTRY_VERIFY_WITH_TIMEOUT(window.store().update()->phase == UpdatePhase::Done, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(window.store().firmware().has_value(), testing::taskPatience);
        QCOMPARE(window.store().firmware()->running.version, QStringLiteral("1.0.1"));
        // Polled with Qt's default limit of five seconds, since the connection may come back
        // slightly after the update reports that it is done.
        QTRY_COMPARE(window.store().state(), ConnectionState::Connected);

        // Joins the text of every label in the window, hidden ones included, so the checks below
        // don't depend on which label carries a message. It must be called anew for each poll, as
        // it returns a snapshot.
        const auto texts = [&] {
            QStringList shown;
            for (const auto* label : window.findChildren<QLabel*>()) {
                shown << label->text();
            }
            return shown.join(u'\n');
        };
        QTRY_VERIFY2_WITH_TIMEOUT(texts().contains(QStringLiteral("Up to date \u2014 nothing to install.")),
                                  qPrintable(texts()), testing::taskPatience);
        // The bundled image has a payload of 193060 bytes, which is 188.5 KiB and is shown as 189.
        QVERIFY2(texts().contains(QStringLiteral("v1.0.1 (security 1, 189 KiB)")), qPrintable(texts()));
        // Leaves a picture in the working directory for a person to look at; no check depends on
        // it.
        window.grab().save(QStringLiteral("window-mock-after-update.png"));

        // A threshold moved one step with the keyboard and saved through the card ends up in the
        // simulated indicator's stored settings.
        auto* panel = window.findChild<ConfigurationCard*>();
        QVERIFY(panel);
        auto* redThreshold = panel->thresholdSlider(LevelName::Red);
        // An enabled slider is awaited before config() is dereferenced and before the key is sent,
        // because a disabled slider ignores keys.
        QTRY_VERIFY_WITH_TIMEOUT(redThreshold->isEnabled(), testing::taskPatience);
        const double before = window.store().config()->threshRed;
        redThreshold->setFocus();
        // The right arrow moves the slider by its single step, which has to equal thresholdStep
        // for the comparison below to hold.
        QTest::keyClick(redThreshold, Qt::Key_Right);
        const double after = before + ConfigurationCard::thresholdStep;
        // The key changes the draft at once. The configuration itself follows only after the save,
        // which the wait on config() below checks.
        QCOMPARE(window.store().draft()->threshRed, after);

        auto* save = window.findChild<QPushButton*>(QStringLiteral("saveToDevice"));
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), testing::taskPatience);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window.store().config()->threshRed, after, testing::taskPatience);
        // Both conditions are polled together: no field may still differ from the device, and no
        // operation may still be running, before the stored value is read and the window closed.
        QTRY_VERIFY_WITH_TIMEOUT(window.store().dirtyFields().isEmpty() && !window.store().busy(),
                                 testing::taskPatience);
        // Opens the store afresh at each poll to read what has been saved. A missing key or
        // unreadable JSON ends up as an empty object and gives -1, so the poll just goes on.
        const auto storedThreshold = [&] {
            QSettings stored(QStringLiteral("Brindlex"), QStringLiteral("Quorvane Configurator"));
            const auto settings = QJsonDocument::fromJson(
                stored.value(QStringLiteral("quorvane.simulated.config")).toByteArray());
            return settings.object().value(QStringLiteral("threshRed")).toDouble(-1);
        };
        QTRY_COMPARE_WITH_TIMEOUT(storedThreshold(), after, testing::taskPatience);
        QVERIFY(window.close());
    }
};

QTEST_MAIN(WindowSimulatedTest)
#include "WindowSimulatedTest.moc"
