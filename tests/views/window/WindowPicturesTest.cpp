// Draws the window with the simulated indicator connected, in both themes and languages and at
// the default and the minimum size, and saves each picture into the build folder
// (window-<theme>-<language>-<width>x<height>.png, and the top bar alone at twice the pixels as
// topbar-<theme>-<language>@2x.png) for a look. Checks the colours that matter.
#include "support/WindowRig.h"

#include "simulator/SimulatedDevice.h"
#include "support/TaskOutcome.h"
#include "views/style/Style.h"
#include "views/window/ConnectionDot.h"
#include "views/window/TopBar.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace quorvane;
using namespace quorvane::testing;

class WindowPicturesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(registerFonts()); }

    void connectedWithMock_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const auto* theme : {"dark", "light"}) {
            for (const auto* language : {"en", "fr"}) {
                for (const auto size : {QSize(1120, 800), QSize(900, 640)}) {
                    QTest::addRow("%s %s %dx%d", theme, language, size.width(), size.height())
                        << QString::fromLatin1(theme) << QString::fromLatin1(language) << size;
                }
            }
        }
    }

    void connectedWithMock() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(QSize, size);

        WindowRig rig;
        rig.preferenceStore()->setValue(Preferences::languageKey.toString(), language);
        rig.preferenceStore()->setValue(Preferences::themeKey.toString(), theme);
        auto store = std::make_unique<DeviceStore>(
            std::make_unique<SimulatedDevice>(std::make_unique<QSettings>(
                rig.folder.filePath(QStringLiteral("mock.ini")), QSettings::IniFormat)),
            DeviceStoreTiming{}, QStringLiteral("/nonexistent/none.qfw"));
        const auto window = rig.makeWindow(nullptr, std::move(store));
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The splash goes at once in tests.
        QTRY_VERIFY(!window->findChild<QWidget*>(QStringLiteral("splash")));

        auto* connectButton = window->findChild<QPushButton*>(QStringLiteral("connectButton"));
        QTRY_VERIFY(connectButton->isEnabled());
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->state(), ConnectionState::Connected, taskPatience);
        QTRY_COMPARE(window->findChild<QLabel*>(QStringLiteral("stateText"))->text(),
                     QStringLiteral("MOCK0"));
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QWidget*>(QStringLiteral("batteryGauge"))->isVisible(),
                                 taskPatience);
        QTRY_COMPARE(window->size(), size);

        const auto picture = window->grab().toImage();
        const auto name = QStringLiteral("window-%1-%2-%3x%4.png")
                              .arg(theme, language)
                              .arg(size.width())
                              .arg(size.height());
        QVERIFY(picture.save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath(name)));
        // The top bar alone at two device pixels per pixel, for a closer look at its pictures.
        if (size == MainWindow::defaultSize) {
            QImage closer(window->topBar().size() * 2, QImage::Format_ARGB32_Premultiplied);
            closer.setDevicePixelRatio(2);
            window->topBar().render(&closer);
            QVERIFY(closer.save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR))
                                    .filePath(QStringLiteral("topbar-%1-%2@2x.png").arg(theme, language))));
        }

        // The top bar on the surface colour, the page on the background.
        const auto colours = ThemePalette::forTheme(theme);
        const auto& bar = window->topBar();
        QCOMPARE(picture.pixelColor(bar.width() / 2, 2), colours.surface);
        QCOMPARE(picture.pixelColor(1, picture.height() - 2), colours.background);
        // The connection dot's centre in the accent.
        const auto* dot = window->findChild<ConnectionDot*>(QStringLiteral("connectionDot"));
        const auto centre = dot->mapTo(window.get(), dot->rect().center());
        QCOMPARE(picture.pixelColor(centre), colours.accent);
        QVERIFY(!bar.isWrapped());
    }
};

QTEST_MAIN(WindowPicturesTest)
#include "WindowPicturesTest.moc"
