// The program's own window over the serial bridge, offered a pseudo-terminal that this user may not
// open: Connect shows the opening error and, under it, the way to fix it. Saves a picture of each
// theme and language into the build folder (permission-banner-<theme>-<language>.png) for a look.
#include "app/DesktopWindow.h"
#include "app/WindowSession.h"
#include "support/OrdinaryUserAccess.h"
#include "support/PseudoTerminal.h"
#include "support/TaskOutcome.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"
#include "views/window/Banner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quorvane;

namespace {

// Whether a serial bridge's thread still runs in this process: a closed window's store lets go
// of its bridge once the bridge has closed the port, on a later turn of the event loop.
bool aBridgeThreadRuns() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const auto& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "quorvane-serial") {
            return true;
        }
    }
    return false;
}

} // namespace

class PortPermissionWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Brindlex-test"));
        QCoreApplication::setApplicationName(QStringLiteral("PortPermissionWindowTest"));
        QSettings().clear();
        QVERIFY(registerFonts());
    }

    // Nothing of a closed window is left waiting when the next one opens, or at exit.
    void cleanup() { QTRY_VERIFY_WITH_TIMEOUT(!aBridgeThreadRuns(), testing::taskPatience); }

    void cleanupTestCase() { QSettings().clear(); }

    void aPortThisUserMayNotOpenNamesTheFix_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("hint");
        const auto english = QStringLiteral(
            "Your account is not allowed to open serial ports: install the Quorvane udev rule (see the "
            "README) and plug the device in again, or add yourself to the dialout group and log in again.");
        const auto french = QStringLiteral(
            "Votre compte n'a pas le droit d'ouvrir les ports série : installez la règle udev de Quorvane "
            "(voir le README) puis rebranchez l'appareil, ou ajoutez-vous au groupe dialout puis rouvrez "
            "votre session.");
        for (const auto* theme : {"dark", "light"}) {
            QTest::addRow("%s en", theme) << QString::fromLatin1(theme) << QStringLiteral("en") << english;
            QTest::addRow("%s fr", theme) << QString::fromLatin1(theme) << QStringLiteral("fr") << french;
        }
    }

    void aPortThisUserMayNotOpenNamesTheFix() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QString, hint);
        QSettings preferences;
        preferences.setValue(QStringLiteral("quorvane.theme"), theme);
        preferences.setValue(QStringLiteral("quorvane.lang"), language);
        preferences.sync();

        testing::PseudoTerminal terminal;
        terminal.releaseDevice();
        const auto path = terminal.devicePath();
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);

        // The bridge's thread, started with the window, is held to the terminal's mode.
        const testing::OrdinaryUserAccess ordinaryUser;
        QTemporaryDir folder;
        QSettings geometry(folder.filePath(QStringLiteral("geometry.ini")), QSettings::IniFormat);
        app::WindowSession session(geometry, app::desktopWindowParts({.extraPorts = {path}}, nullptr));
        auto& window = session.window();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.findChild<QWidget*>(QStringLiteral("splash")));

        auto* connectButton = window.findChild<QPushButton*>(QStringLiteral("connectButton"));
        QTRY_VERIFY_WITH_TIMEOUT(connectButton->isEnabled(), testing::taskPatience);
        QTest::mouseClick(connectButton, Qt::LeftButton);

        const auto* banner = window.findChild<Banner*>(QStringLiteral("errorBanner"));
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), testing::taskPatience);
        QCOMPARE(banner->text(), QStringLiteral("cannot open %1: Permission denied\n%2").arg(path, hint));
        QCOMPARE(window.store().errorKind(), ErrorKind::PortAccessDenied);
        QCOMPARE(window.store().state(), ConnectionState::Disconnected);

        // Both lines are shown whole, on the error colour.
        const auto* text = banner->findChild<QLabel*>(QStringLiteral("bannerText"));
        QTRY_VERIFY(text->height() >= text->heightForWidth(text->width()));
        const auto picture = window.grab().toImage();
        QVERIFY(
            picture.save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR))
                             .filePath(QStringLiteral("permission-banner-%1-%2.png").arg(theme, language))));
        const auto colours = ThemePalette::forTheme(theme);
        const auto edge = banner->mapTo(&window, QPoint(1, 1));
        const auto tint = picture.pixelColor(edge);
        QVERIFY2(tint != colours.background && tint.red() > tint.green(), qPrintable(tint.name()));

        QVERIFY(window.close());
    }
};

QTEST_MAIN(PortPermissionWindowTest)
#include "PortPermissionWindowTest.moc"
