// The dome as it is drawn on the card, lit and unlit, in both themes and at one and two device
// pixels per pixel. Each picture is also saved, four times enlarged, into the test's build folder
// ("dome-<row>.png") for a look.
#include "views/level/DomeWidget.h"
#include "support/EventCounter.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

const QColor unlitColour(0x24, 0x24, 0x24);
const QColor green(0x2f, 0x9e, 0x63);

// The dome drawn over the card's surface at `ratio` device pixels per pixel.
QImage pictureOf(DomeWidget& dome, const ThemePalette& colours, qreal ratio) {
    QImage picture(dome.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(colours.surface);
    dome.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture.convertToFormat(QImage::Format_RGB32);
}

int channelDistance(const QColor& a, const QColor& b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The first pixel whose centre lies between `from` and `to` pixels from the dome's centre and
// whose colour fails `fits`, as "x,y #colour"; none when all fit.
template <typename Fits>
std::optional<QString> firstMisfit(const QImage& picture, qreal ratio, double from, double to, Fits fits) {
    const double centre = picture.width() / ratio / 2;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const double distance = std::hypot((x + 0.5) / ratio - centre, (y + 0.5) / ratio - centre);
            const auto colour = picture.pixelColor(x, y);
            if (distance >= from && distance < to && !fits(colour)) {
                return QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(colour.name());
            }
        }
    }
    return std::nullopt;
}

} // namespace

class DomeWidgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Unlit, the dome is a clean disc of its grey: the card's surface untouched all round it (no
    // shadow of a glow), a rim of the line colour as the window's borders have, and inside only a
    // faint sheen. Lit, its glow of its colour surrounds it.
    void drawnCleanOnTheCard_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<qreal>("ratio");
        for (const auto* theme : {"dark", "light"}) {
            for (const bool lit : {false, true}) {
                for (const qreal ratio : {1.0, 2.0}) {
                    QTest::addRow("%s-%s-%gx", theme, lit ? "lit" : "unlit", ratio)
                        << QString::fromLatin1(theme) << lit << ratio;
                }
            }
        }
    }

    void drawnCleanOnTheCard() {
        QFETCH(QString, theme);
        QFETCH(bool, lit);
        QFETCH(qreal, ratio);
        applyTheme(*qApp, theme);
        const auto colours = ThemePalette::forTheme(theme);
        DomeWidget dome({.colourChange = 1ms, .flashPhase = 30ms, .needleGlide = 1ms});
        if (lit) {
            dome.setColour(green);
        }
        QTRY_COMPARE(dome.shownColour(), lit ? green : unlitColour);
        QTest::qWait(20);
        const auto picture = pictureOf(dome, colours, ratio);
        const auto name = QStringLiteral("dome-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(picture.scaled(picture.size() * 4 / ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath(name)));

        constexpr double radius = DomeWidget::diameter / 2.0;
        if (!lit) {
            const auto outside = firstMisfit(picture, ratio, radius + 1, 1000,
                                             [&](const QColor& colour) { return colour == colours.surface; });
            QVERIFY2(!outside,
                     qPrintable(QStringLiteral("a patch around the dome at ") + outside.value_or("")));
            // Where the rim crosses the two axes, it is the line colour.
            const int middle = picture.width() / 2;
            for (int row = 0; row < picture.height(); ++row) {
                const double distance = std::abs(middle / ratio - (row + 0.5) / ratio);
                if (distance < radius - 0.9 || distance > radius - 0.1) {
                    continue;
                }
                for (const auto& [x, y] : {std::pair{middle, row}, std::pair{row, middle}}) {
                    const auto colour = picture.pixelColor(x, y);
                    QVERIFY2(channelDistance(colour, colours.line) <= 6,
                             qPrintable(QStringLiteral("no rim of the line colour at %1,%2 %3")
                                            .arg(x)
                                            .arg(y)
                                            .arg(colour.name())));
                }
            }
            const auto inside = firstMisfit(picture, ratio, 0, radius - 1.5, [](const QColor& colour) {
                return colour.red() == colour.green() && colour.green() == colour.blue() &&
                       colour.red() >= unlitColour.red() && colour.red() <= unlitColour.red() + 24;
            });
            QVERIFY2(!inside, qPrintable(QStringLiteral("a smudge in the dome at ") + inside.value_or("")));
        } else {
            // The glow, a little way out: the surface tinted towards the dome's colour.
            const auto glow = picture.pixelColor(static_cast<int>(picture.width() / 2),
                                                 static_cast<int>((DomeWidget::glowReach - 4) * ratio));
            QVERIFY2(glow != colours.surface, qPrintable(glow.name()));
            QVERIFY2(channelDistance(glow, colours.surface) < channelDistance(green, colours.surface),
                     qPrintable(glow.name()));
            QVERIFY(glow.green() > glow.red());
        }
    }

    // A flash redraws the dome alone, not the card under it, in either theme.
    void flashingRedrawsTheDomeAlone_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light");
    }

    void flashingRedrawsTheDomeAlone() {
        QFETCH(QString, theme);
        applyTheme(*qApp, theme);
        QWidget card;
        card.setAutoFillBackground(true);
        auto* dome = new DomeWidget({.colourChange = 1ms, .flashPhase = 30ms, .needleGlide = 1ms});
        (new QVBoxLayout(&card))->addWidget(dome);
        dome->setColour(green);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QTRY_COMPARE(dome->shownColour(), green);
        QTest::qWait(20);

        const testing::EventCounter paints(QEvent::Paint);
        dome->setFlashing(true);
        QTRY_VERIFY(paints.of(dome) >= 4);
        QCOMPARE(paints.of(&card), 0);
    }
};

QTEST_MAIN(DomeWidgetTest)
#include "DomeWidgetTest.moc"
