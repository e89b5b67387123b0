/*
 * Checks the splash laid over a window: its size and background, the width and pixels of its
 * wordmark, its place above other children, and its fade and removal. Each test makes a plain
 * QWidget as the window and gives it a Splash child, which no test deletes: it goes by itself
 * after the fade or with its window. Pixels are read in two ways: grab() renders the splash alone,
 * while onScreen() shows what the whole window put on the screen, which matters for covering and
 * fading.
 */
#include "views/window/Splash.h"

#include "views/style/Style.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

// Full red, while the dark splash has only 0x12 of it, so the red channel tells how much of the
// content shows through.
const QColor backdropColour(0xff, 0x00, 0x00);

// The window's content under the splash: one colour, and a count of its paints.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* window)
        : QWidget(window) {
        // Taken once, so the window needs its final size before a Backdrop is made; later resizes
        // are not followed.
        setGeometry(window->rect());
    }

    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), backdropColour);
    }
};

// The colour the platform was handed at `point` of `window`.
QColor onScreen(const QWidget& window, QPoint point) {
    // Takes the window as it was last put out and does not make the widgets paint, so paint counts
    // stay true. The point is in image pixels.
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage().pixelColor(point);
}

} // namespace

class SplashTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coversTheWindowWithTheThemesBackground_data();
    void coversTheWindowWithTheThemesBackground();
    void wordmarkWidth_data();
    void wordmarkWidth();
    void theBuildsPixelsAreTheWordmark_data();
    void theBuildsPixelsAreTheWordmark();
    void staysAboveLaterChildren();
    void fadesThenGoes();
    void nothingUnderItIsPaintedUntilItFades_data();
    void nothingUnderItIsPaintedUntilItFades();
    void theFadeShowsTheWindowThrough();
};

void SplashTest::coversTheWindowWithTheThemesBackground_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QSize>("windowSize");

    // 440 pixels wide, from the build's pixels; 384, from the SVG.
    QTest::newRow("dark") << "dark" << QColor(0x12, 0x12, 0x12) << QSize(900, 640);
    QTest::newRow("light") << "light" << QColor(0xff, 0xff, 0xff) << QSize(900, 640);
    QTest::newRow("dark, narrow") << "dark" << QColor(0x12, 0x12, 0x12) << QSize(600, 400);
    QTest::newRow("light, narrow") << "light" << QColor(0xff, 0xff, 0xff) << QSize(600, 400);
}

void SplashTest::coversTheWindowWithTheThemesBackground() {
    QFETCH(QString, theme);
    QFETCH(QColor, background);
    QFETCH(QSize, windowSize);

    QWidget window;
    window.resize(windowSize);
    auto* splash = new Splash(&window, theme);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No layout is involved: the splash has to take the window's size by itself.
    QCOMPARE(splash->geometry(), window.rect());

    const auto picture = splash->grab().toImage();
    // Two opposite corners, each two pixels in from the edges, where the centred wordmark does not
    // reach.
    QCOMPARE(picture.pixelColor(2, 2), background);
    QCOMPARE(picture.pixelColor(picture.width() - 3, picture.height() - 3), background);
    // The wordmark is drawn inside its rectangle.
    const auto area = splash->pictureRect().toRect();
    int inked = 0;
    // Every second pixel in both directions is enough of a sample, since more than 200 of them
    // must differ from the background.
    for (int y = area.top(); y < area.bottom(); y += 2) {
        for (int x = area.left(); x < area.right(); x += 2) {
            inked += picture.pixelColor(x, y) != background ? 1 : 0;
        }
    }
    QVERIFY2(inked > 200, QByteArray::number(inked));

    // Compared right after the resize without waiting, so the splash has to follow within resize()
    // itself.
    window.resize(1120, 800);
    QCOMPARE(splash->geometry(), window.rect());
}

void SplashTest::wordmarkWidth_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<double>("pictureWidth");

    // 64 % of 1120 would be 716.8, so the limit of 440 applies.
    QTest::newRow("wide window: 440 at most") << 1120 << 440.0;
    // 687 * 0.64 = 439.68 is the last whole window width under the limit; 688 would give 440.32
    // and be cut to 440.
    QTest::newRow("exactly at the limit") << 687 << 439.68;
    QTest::newRow("narrow window: 64 %") << 500 << 320.0;
}

void SplashTest::wordmarkWidth() {
    QFETCH(int, windowWidth);
    QFETCH(double, pictureWidth);

    QWidget window;
    window.resize(windowWidth, 640);
    // The window is never shown here, so pictureRect() has to be right from the construction on.
    const auto* splash = new Splash(&window, QStringLiteral("dark"));
    const auto area = splash->pictureRect();
    QCOMPARE(area.width(), pictureWidth);
    QCOMPARE(area.center(), QRectF(window.rect()).center());
}

void SplashTest::theBuildsPixelsAreTheWordmark_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QSize>("windowSize");

    QTest::newRow("dark") << "dark" << QColor(0x12, 0x12, 0x12) << QSize(1120, 800);
    // The centred picture falls between pixels and is moved onto them.
    QTest::newRow("light, odd size") << "light" << QColor(0xff, 0xff, 0xff) << QSize(1121, 803);
}

// The pixels the build drew are what the SVG draws at the same place.
void SplashTest::theBuildsPixelsAreTheWordmark() {
    QFETCH(QString, theme);
    QFETCH(QColor, background);
    QFETCH(QSize, windowSize);

    QSvgRenderer svg(QStringLiteral(":/pictures/wordmark-%1-theme.svg").arg(theme));
    // A wordmark drawn at another size fails here, before any pixels are compared.
    QCOMPARE(QSizeF(svg.defaultSize()), Splash::wordmarkSize);

    QWidget window;
    window.resize(windowSize);
    auto* splash = new Splash(&window, theme);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto shown = splash->grab().toImage().convertToFormat(QImage::Format_ARGB32);

    const auto area = splash->pictureRect();
    // Both windows are wide enough for the full 440 pixels, the width at which the build's pixels
    // are used.
    QCOMPARE(area.width(), 440.0);
    QImage expected(shown.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    expected.fill(background);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the picture by its fraction of a pixel only. In the 1121 wide window the left edge
        // is (1121 - 440) / 2 = 340.5, which rounds to 341, a shift of 0.5.
        svg.render(&painter, area.translated(std::round(area.left()) - area.left(),
                                             std::round(area.top()) - area.top()));
    }
    int differing = 0;
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor seen = shown.pixelColor(x, y);
            const QColor drawn = expected.pixelColor(x, y);
            inked += drawn != background ? 1 : 0;
            // The largest difference among the three channels. Up to 2 is accepted as rounding:
            // 0x12 against 0x14 passes, 0x12 against 0x15 counts as differing.
            const int apart =
                std::max({std::abs(seen.red() - drawn.red()), std::abs(seen.green() - drawn.green()),
                          std::abs(seen.blue() - drawn.blue())});
            differing += apart > 2 ? 1 : 0;
        }
    }
    // Without this an empty drawing would match an empty splash and the comparison would prove
    // nothing.
    QVERIFY2(inked > 5000, QByteArray::number(inked));
    QVERIFY2(differing == 0, QByteArray::number(differing));
}

void SplashTest::staysAboveLaterChildren() {
    QWidget window;
    window.resize(900, 640);
    auto* splash = new Splash(&window, QStringLiteral("light"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Qt puts a new child on top of its siblings, so the splash has to raise itself again; the
    // check below polls to give it time.
    auto* later = new QLabel(QStringLiteral("drawn after the splash"), &window);
    later->setGeometry(window.rect());
    later->show();
    QTRY_COMPARE_WITH_TIMEOUT(window.childAt(450, 320), splash, 10000);
}

void SplashTest::fadesThenGoes() {
    QWidget window;
    window.resize(900, 640);
    // The pointer turns null when the splash is deleted, which is how the test sees it go.
    const QPointer<Splash> splash = new Splash(
        &window, QStringLiteral("dark"),
        {.fadeStart = std::chrono::milliseconds(100), .fadeDuration = std::chrono::milliseconds(200)});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Until the fade, the splash takes the pointer so nothing under it is clicked.
    QVERIFY(!splash->isFading());
    QCOMPARE(window.childAt(450, 320), splash.data());

    // On a slow machine the whole 200 ms fade can pass between two polls, so a splash already gone
    // is accepted too.
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull() || splash->isFading(), 10000);
    if (splash) {
        // A fading splash lets the pointer through, and the window has no other child at this
        // point.
        QCOMPARE(window.childAt(450, 320), nullptr);
    }
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 10000);
}

void SplashTest::nothingUnderItIsPaintedUntilItFades_data() {
    QTest::addColumn<bool>("styled");
    QTest::newRow("plain") << false;
    QTest::newRow("the window's style sheet") << true;
}

// Hidden under an opaque splash, the window's content costs no painting.
void SplashTest::nothingUnderItIsPaintedUntilItFades() {
    QFETCH(bool, styled);
    const auto styleSheet = qApp->styleSheet();
    const auto palette = QApplication::palette();
    const auto font = QApplication::font();
    // applyTheme() acts on the whole application. The guard puts everything back even when a
    // failed check returns early, so later tests are not affected.
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(styleSheet);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
    });
    if (styled) {
        applyTheme(*qApp, u"dark");
    }
    QWidget window;
    window.resize(900, 640);
    const auto* content = new Backdrop(&window);
    // An hour's delay keeps the fade out of the test. The splash is made after the Backdrop and so
    // lies above it.
    new Splash(&window, QStringLiteral("dark"), {.fadeStart = 1h});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.update();
    // Waiting for the splash's colour on screen proves that painting took place; otherwise a count
    // of zero could just mean that nothing was painted yet.
    QTRY_COMPARE(onScreen(window, {2, 2}), QColor(0x12, 0x12, 0x12));
    QCOMPARE(content->paints, 0);
}

// As it fades, what it covered shows through it, then stays.
void SplashTest::theFadeShowsTheWindowThrough() {
    QWidget window;
    window.resize(900, 640);
    const auto* content = new Backdrop(&window);
    // The fade starts at once but takes 20 seconds, so the half-faded state lasts long enough to
    // be sampled.
    const QPointer<Splash> splash =
        new Splash(&window, QStringLiteral("dark"), {.fadeStart = 0ms, .fadeDuration = 20s});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(splash->isFading());
    // Part way: the splash's colour over the content's, neither alone.
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(window, {2, 2}).red() > 0x20, 10000);
    // Red rises from 0x12 (18) towards 0xff (255), so passing 0x20 (32) takes about 6 % of the
    // content: 18 + 0.06 * 237 is roughly 32. The splash must still exist, or this would be the
    // bare content.
    QVERIFY(splash);
    QVERIFY(onScreen(window, {2, 2}) != backdropColour);
    QVERIFY(content->paints > 0);
}

QTEST_MAIN(SplashTest)
#include "SplashTest.moc"
