/*
 * Checks the splash as a child of a bare window: how it covers and follows the window, how wide
 * its wordmark is, and how it stays on top until it fades and deletes itself. Colours are read
 * from a grabbed picture, and stacking is read through childAt, which also tells whether a widget
 * lets the pointer through. Waits on the event loop have limits of their own, as fading and
 * restacking need events to run.
 */
#include "Splash.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace quorvane;

class SplashTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coversTheWindowWithTheThemesBackground_data();
    void coversTheWindowWithTheThemesBackground();
    void wordmarkWidth_data();
    void wordmarkWidth();
    void staysAboveLaterChildren();
    void fadesThenGoes();
};

void SplashTest::coversTheWindowWithTheThemesBackground_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QColor>("background");

    QTest::newRow("dark") << "dark" << QColor(0x12, 0x12, 0x12);
    QTest::newRow("light") << "light" << QColor(0xff, 0xff, 0xff);
}

void SplashTest::coversTheWindowWithTheThemesBackground() {
    QFETCH(QString, theme);
    QFETCH(QColor, background);

    QWidget window;
    window.resize(900, 640);
    auto* splash = new Splash(&window, theme);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Nothing here gives the splash a size; it has to take the window's by itself.
    QCOMPARE(splash->geometry(), window.rect());

    const auto picture = splash->grab().toImage();
    QCOMPARE(picture.pixelColor(2, 2), background);
    QCOMPARE(picture.pixelColor(picture.width() - 3, picture.height() - 3), background);
    // The wordmark is drawn inside its rectangle.
    const auto area = splash->pictureRect().toRect();
    int inked = 0;
    // Every second pixel both ways, about a quarter of the rectangle: enough to prove that
    // something is drawn without fixing its shape.
    for (int y = area.top(); y < area.bottom(); y += 2) {
        for (int x = area.left(); x < area.right(); x += 2) {
            inked += picture.pixelColor(x, y) != background ? 1 : 0;
        }
    }
    QVERIFY2(inked > 200, QByteArray::number(inked));

    window.resize(1120, 800);
    QCOMPARE(splash->geometry(), window.rect());
}

void SplashTest::wordmarkWidth_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<double>("pictureWidth");

    QTest::newRow("wide window: 440 at most") << 1120 << 440.0;
    // 0.64 * 687 = 439.68 stays just under the cap, whereas 688 would give 440.32 and be cut to
    // 440.
    QTest::newRow("exactly at the limit") << 687 << 439.68;
    QTest::newRow("narrow window: 64 %") << 500 << 320.0;
}

void SplashTest::wordmarkWidth() {
    QFETCH(int, windowWidth);
    QFETCH(double, pictureWidth);

    QWidget window;
    window.resize(windowWidth, 640);
    const auto* splash = new Splash(&window, QStringLiteral("dark"));
    // The window is never shown, so the rectangle has to be right from the resize alone.
    const auto area = splash->pictureRect();
    QCOMPARE(area.width(), pictureWidth);
    QCOMPARE(area.center(), QRectF(window.rect()).center());
}

void SplashTest::staysAboveLaterChildren() {
    QWidget window;
    window.resize(900, 640);
    auto* splash = new Splash(&window, QStringLiteral("light"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* later = new QLabel(QStringLiteral("drawn after the splash"), &window);
    later->setGeometry(window.rect());
    later->show();
    // A new child is stacked above its older siblings, so the splash has to raise itself again;
    // the retry gives it time. The point is the window's centre, which both widgets cover.
    QTRY_COMPARE_WITH_TIMEOUT(window.childAt(450, 320), splash, 10000);
}

void SplashTest::fadesThenGoes() {
    QWidget window;
    window.resize(900, 640);
    // The guarded pointer turns null when the splash deletes itself, which is how the test sees it
    // go.
    const QPointer<Splash> splash = new Splash(
        &window, QStringLiteral("dark"),
        {.fadeStart = std::chrono::milliseconds(100), .fadeDuration = std::chrono::milliseconds(200)});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Until the fade, the splash takes the pointer so nothing under it is clicked.
    QVERIFY(!splash->isFading());
    QCOMPARE(window.childAt(450, 320), splash.data());

    // A slow machine may sleep through the whole 200 ms fade, so a splash already gone passes too.
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull() || splash->isFading(), 10000);
    if (splash) {
        // The bare window has no other child here, so null means the fading splash no longer takes
        // the pointer.
        QCOMPARE(window.childAt(450, 320), nullptr);
    }
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 10000);
}

QTEST_MAIN(SplashTest)
#include "SplashTest.moc"
