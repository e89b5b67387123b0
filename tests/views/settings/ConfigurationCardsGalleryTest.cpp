// Draws the live level and configuration cards in both themes and languages, at 900 and at 700
// pixels of width, saves each picture into the build folder (cards-*.png) for a look, and checks
// the colours that matter.
#include "support/CardPictures.h"
#include "support/CardStoreRig.h"
#include "views/colour/ColourField.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/level/DomeWidget.h"
#include "views/level/LevelMeter.h"
#include "views/level/LiveLevelCard.h"
#include "views/settings/ConfigurationCard.h"
#include "views/style/Button.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Blends each channel as front * opacity + back * (1 - opacity), rounded to the nearest step, and
// gives an opaque colour. A front channel of 47 at 0.55 over a back channel of 100 is 25.85 + 45 =
// 70.85, so 71.
QColor over(const QColor& colour, double opacity, const QColor& behind) {
    const auto mix = [&](int front, int back) { return qRound(front * opacity + back * (1 - opacity)); };
    return {mix(colour.red(), behind.red()), mix(colour.green(), behind.green()),
            mix(colour.blue(), behind.blue())};
}

// Allows two steps per channel, bounds included: an expected 71 accepts 69 to 73. The painter may
// round a translucent fill differently from over(). Alpha is not compared.
bool near(const QColor& actual, const QColor& expected) {
    return std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2 &&
           std::abs(actual.blue() - expected.blue()) <= 2;
}

// The point is in the widget's own coordinates and is mapped to the page's, because the picture
// shows the whole page. The widget must therefore be a descendant of the page.
QColor pixelOf(const QImage& picture, const QWidget* page, const QWidget* widget, QPoint at) {
    return picture.pixelColor(widget->mapTo(page, at));
}

} // namespace

class ConfigurationCardsGalleryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here stops the run before any picture is drawn, since Qt Test runs no test
    // function after a failed initTestCase.
    void initTestCase() { QVERIFY(registerFonts()); }

    void cards_data() {
        testing::addPictureRows(
            {QStringLiteral("disconnected"), QStringLiteral("edited"), QStringLiteral("warnings")});
    }
    // The locals are destroyed in reverse order, so the page and its cards go before the rig whose
    // store they use and before the installed catalogue.
    void cards() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(QString, state);

        applyTheme(*qApp, theme);
        const MessageCatalogue catalogue(language);
        catalogue.install();
        CardStoreRig rig;
        rig.reportLevel(72.4);
        // These thresholds contradict each other: orange 80 lies above red 70 and above the
        // maximum 75. They are set before the connection is made.
        if (state == u"warnings") {
            rig.indicatorSettings().threshOrange = 80;
            rig.indicatorSettings().threshRed = 70;
            rig.indicatorSettings().threshMax = 75;
        }

        QWidget page;
        page.setLocale(catalogue.numberLocale());
        page.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(metrics::cardSpacing, metrics::cardSpacing, metrics::cardSpacing,
                                   metrics::cardSpacing);
        layout->setSpacing(metrics::cardSpacing);
        auto* live = new LiveLevelCard(rig.store());
        auto* configuration = new ConfigurationCard(rig.store());
        layout->addWidget(live);
        layout->addWidget(configuration);
        layout->addStretch(1);
        page.resize(width, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        if (state != u"disconnected") {
            QVERIFY(rig.connect());
            // The expected text comes from the catalogue, so the decimal sign follows the row's
            // language.
            QTRY_COMPARE_WITH_TIMEOUT(live->readoutText(), catalogue.num(72.4, 1), panelPatience);
            // "edited" changes one field to a valid value, which leaves Save enabled. "warnings"
            // enters a colour of four hex digits instead of six, which disables it.
            if (state == u"edited") {
                rig.store().updateDraft({.threshOrange = 62.5});
            } else {
                rig.store().updateDraft({.colorRed = QStringLiteral("#12AB"), .brightness = 24});
            }
            QTRY_VERIFY_WITH_TIMEOUT(!configuration->footerText().isEmpty(), panelPatience);
            // Let the dome's fade and the needle's glide end.
            QTRY_COMPARE_WITH_TIMEOUT(live->dome()->shownColour(), live->dome()->colour(), panelPatience);
        }
        // The height is fitted only now, because the footer and warnings change what the cards
        // need. The width then decides the layout: 700 is below 720 and stacks, 900 does not.
        page.resize(width, page.sizeHint().height());
        QTRY_COMPARE_WITH_TIMEOUT(live->isStacked(), width < 720, panelPatience);
        QCOMPARE(configuration->isStacked(), width < 720);

        const auto picture = page.grab().toImage();
        QVERIFY(testing::savePicture(picture, QStringLiteral("cards")));

        const auto colours = ThemePalette::forTheme(theme);
        // The first point lies inside the card's lower left corner, on its fill; the second lies
        // on its left border.
        QCOMPARE(pixelOf(picture, &page, live, {4, live->height() - 4}), colours.surface);
        QCOMPARE(pixelOf(picture, &page, live, {0, 10}), colours.line);
        if (state == u"disconnected") {
            return;
        }
        // The green zone at 55 % over the track, the red zone under the needle's neighbourhood.
        const auto* meter = live->meter();
        // Adding needleOverhang skips the strip above the track. The left end must be green and
        // the right end red in both connected states, even with the contradictory thresholds.
        const auto green = pixelOf(picture, &page, meter, {2, LevelMeter::needleOverhang + 5});
        QVERIFY2(near(green, over(QColor(0x2f, 0x9e, 0x63), 0.55, colours.secondSurface)),
                 qPrintable(green.name()));
        const auto red = pixelOf(picture, &page, meter, {meter->width() - 2, LevelMeter::needleOverhang + 5});
        QVERIFY2(near(red, over(QColor(0xd1, 0x49, 0x3d), 0.55, colours.secondSurface)),
                 qPrintable(red.name()));
        const auto* save = configuration->saveButton();
        // Three pixels in from the corner is past the border and clear of the label. The enabled
        // fill is opaque and can be compared exactly, unlike the blended one.
        const auto fill = pixelOf(picture, &page, save, {3, 3});
        if (state == u"edited") {
            QCOMPARE(fill, colours.accent);
        } else {
            // An incomplete colour: the button is disabled, its fill at 45 %.
            QVERIFY2(near(fill, over(colours.accent, 0.45, colours.surface)), qPrintable(fill.name()));
            // The unfinished "#12AB" also turns the frame of its own field to the bad colour,
            // sampled halfway down the left edge.
            const auto* box = configuration->colourField(LevelName::Red)->box();
            QCOMPARE(pixelOf(picture, &page, box, {0, box->height() / 2}), colours.bad);
        }
    }
};

QTEST_MAIN(ConfigurationCardsGalleryTest)
#include "ConfigurationCardsGalleryTest.moc"
