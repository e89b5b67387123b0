// Draws the shared controls, the banners and the splash in both themes and languages, saves each
// picture into the build folder (gallery-*.png) for a look, and checks the colours that matter.
#include "views/i18n/MessageCatalogue.h"
#include "views/i18n/Messages.h"
#include "views/settings/SliderField.h"
#include "views/settings/ValueBox.h"
#include "views/style/Button.h"
#include "views/style/Card.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"
#include "views/style/ViewHelpers.h"
#include "views/window/Splash.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QSvgRenderer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace quorvane;

namespace {

// The page owns every widget here. The other pointers only point into its tree and are valid as
// long as the page lives; moving the struct leaves them valid, since the widgets stay where they
// are on the heap.
struct Gallery {
    std::unique_ptr<QWidget> page;
    Card* card = nullptr;
    Button* primary = nullptr;
    Button* disabledPrimary = nullptr;
    Button* danger = nullptr;
    SliderField* focused = nullptr;
    QFrame* errorBanner = nullptr;
};

// Builds a banner by hand from style classes, so that the look can be checked without the window's
// own banner and its store. `kind` is added to the common "banner" class, which gives the frame
// two classes, such as "banner banner-error".
QFrame* banner(const QString& kind, const QString& text, QWidget* parent) {
    auto* frame = new QFrame(parent);
    setStyleClass(frame, QStringLiteral("banner ") + kind);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(metrics::bannerHorizontal, metrics::bannerVertical, metrics::bannerHorizontal,
                               metrics::bannerVertical);
    auto* label = new QLabel(text, frame);
    setStyleClass(label, QStringLiteral("banner-text"));
    label->setWordWrap(true);
    // The stretch gives the text all the spare width, which pushes the buttons to the right edge.
    layout->addWidget(label, 1);
    // Of the three kinds drawn here, only the info banner has an action button beside "×".
    if (kind == u"banner-info") {
        auto* action = new QPushButton(message("appUpdateInstall"), frame);
        setStyleClass(action, QStringLiteral("banner-action"));
        layout->addWidget(action);
    }
    auto* close = new QPushButton(QStringLiteral("×"), frame);
    // "×" alone says nothing to a screen reader.
    close->setAccessibleName(message("dismiss"));
    setStyleClass(close, QStringLiteral("banner-close"));
    layout->addWidget(close);
    return frame;
}

// Builds the page that controls() shows and measures. The texts are looked up while the widgets
// are made, so the caller installs the catalogue first; a later change of language would not reach
// this page.
Gallery drawGallery(const MessageCatalogue& catalogue) {
    Gallery gallery;
    gallery.page = std::make_unique<QWidget>();
    // Child widgets inherit the locale when they join the page, so the slider fields write their
    // numbers as the language does.
    gallery.page->setLocale(catalogue.numberLocale());
    gallery.page->setAutoFillBackground(true);
    auto* pageLayout = new QVBoxLayout(gallery.page.get());
    // No side margins here, so the banners run from edge to edge; the cards get theirs from the
    // inner column below.
    pageLayout->setContentsMargins(0, 0, 0, 16);
    pageLayout->setSpacing(0);

    pageLayout->addWidget(banner(QStringLiteral("banner-info"),
                                 message("appUpdateAvailable", {{u"version", QStringLiteral("1.0.5")}}),
                                 gallery.page.get()));
    pageLayout->addWidget(banner(QStringLiteral("banner-warn"),
                                 message("mockBanner", {{u"option", QStringLiteral("--mock")}}),
                                 gallery.page.get()));
    gallery.errorBanner = banner(QStringLiteral("banner-error"),
                                 QStringLiteral("cannot open /dev/ttyACM0: busy"), gallery.page.get());
    pageLayout->addWidget(gallery.errorBanner);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(20, 16, 20, 0);
    column->setSpacing(metrics::cardSpacing);
    pageLayout->addLayout(column);

    gallery.card = new Card(message("configuration"), gallery.page.get());
    gallery.card->setSubtitle(
        message("unsavedChanges", {{u"count", catalogue.num(2)}, {u"s", pluralSuffix(2)}}));
    auto* headAction = new Button(message("saveToDevice"), Button::Variant::Primary);
    headAction->setToolTip(message("saveToDeviceTitle"));
    gallery.card->addHeadAction(headAction);
    gallery.primary = headAction;

    auto* body = gallery.card->bodyLayout();
    auto* heading = new QLabel(message("lightAndResponse"));
    setStyleClass(heading, QStringLiteral("group-heading"));
    body->addWidget(heading);
    body->addSpacing(metrics::groupHeadingBelow);

    // The fields are made without a parent; adding them to the card's layout gives them one, and
    // with it an owner.
    auto* threshold = new SliderField;
    threshold->setLabel(message("levelGettingLoud"));
    threshold->setRange(30, 120, 0.5);
    // The step of 0.5 gives one decimal, so this reads "62.5", or "62,5" in French.
    threshold->setValue(62.5);
    threshold->setUnit(message("dba"));
    threshold->setDirty(true);
    body->addWidget(threshold);
    gallery.focused = threshold;

    auto* speed = new SliderField;
    speed->setLabel(message("responseSpeed"));
    speed->setRange(1, 10, 1);
    speed->setValue(4);
    speed->setHint(message("responseHint"));
    body->addWidget(speed);

    auto* disabledField = new SliderField;
    disabledField->setLabel(message("brightness"));
    disabledField->setRange(0, 255, 1);
    disabledField->setValue(128);
    // The readout stands in the box in place of 128: 128 of 255 is 50.2 %.
    disabledField->setReadout(catalogue.num(50.2) + QStringLiteral(" %"));
    disabledField->setEnabled(false);
    body->addWidget(disabledField);

    auto* boxes = new QHBoxLayout;
    auto* box = new ValueBox;
    box->setValue(catalogue.num(1234.56, 1));
    box->setUnit(message("dba"));
    boxes->addWidget(box);
    auto* dimmedBox = new ValueBox;
    dimmedBox->setValue(catalogue.num(70, 1));
    dimmedBox->setUnit(message("dba"));
    dimmedBox->setEnabled(false);
    boxes->addWidget(dimmedBox);
    auto* chooser = new QComboBox;
    chooser->addItem(message("noDeviceFound"));
    boxes->addWidget(chooser);
    boxes->addStretch(1);
    body->addLayout(boxes);
    body->addSpacing(12);

    // Together with the enabled primary button in the card's head, this row shows all three
    // variants both enabled and disabled.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(new Button(message("keepThisFirmware")));
    gallery.disabledPrimary = new Button(message("connect"), Button::Variant::Primary);
    gallery.disabledPrimary->setEnabled(false);
    buttons->addWidget(gallery.disabledPrimary);
    gallery.danger = new Button(message("disconnect"), Button::Variant::Danger);
    buttons->addWidget(gallery.danger);
    auto* disabledDanger = new Button(message("disconnect"), Button::Variant::Danger);
    disabledDanger->setEnabled(false);
    buttons->addWidget(disabledDanger);
    auto* disabledDefault = new Button(message("retryUpdate"));
    disabledDefault->setEnabled(false);
    buttons->addWidget(disabledDefault);
    buttons->addStretch(1);
    body->addLayout(buttons);

    column->addWidget(gallery.card);
    auto* empty = new Card(message("firmware"), gallery.page.get());
    auto* note = new QLabel(message("connectToSeeFirmware"));
    setStyleClass(note, QStringLiteral("muted"));
    empty->bodyLayout()->addWidget(note);
    column->addWidget(empty);
    // The stretch takes the height left over, so the cards are not drawn taller than they need.
    column->addStretch(1);
    return gallery;
}

// `at` is in the widget's own coordinates, and `page` must be its ancestor for mapTo() to work.
// The mapped position is used directly as a picture pixel, which holds at a device pixel ratio of
// 1.
QColor pixelOf(const QImage& picture, const QWidget* page, const QWidget* widget, QPoint at) {
    return picture.pixelColor(widget->mapTo(page, at));
}

// `colour` at `opacity` over `behind`, as a browser composes an element at that opacity.
QColor over(const QColor& colour, double opacity, const QColor& behind) {
    // A channel of 200 at 0.45 over 100 gives 90 + 55 = 145. The result is opaque, so it can serve
    // as `behind` for a further layer.
    const auto mix = [&](int front, int back) { return qRound(front * opacity + back * (1 - opacity)); };
    return {mix(colour.red(), behind.red()), mix(colour.green(), behind.green()),
            mix(colour.blue(), behind.blue())};
}

// Blending rounds each channel, and a painter may round differently from over(), so a difference
// of up to 2 per channel passes. Colours painted without blending are compared exactly instead.
bool near(const QColor& actual, const QColor& expected) {
    return std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2 &&
           std::abs(actual.blue() - expected.blue()) <= 2;
}

// Uses the build folder set at compile time, so the pictures land there whatever folder the test
// is started from.
QString picturePath(const QString& name) {
    return QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath(name);
}

} // namespace

class StyleGalleryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void controls_data();
    void controls();
    void splash_data();
    void splash();
    void pictures_data();
    void pictures();
};

// QtTest runs this once before the other tests and skips them if it fails, so no picture is drawn
// in a substitute font.
void StyleGalleryTest::initTestCase() {
    QVERIFY(registerFonts());
    const auto styles = QFontDatabase::styles(QStringLiteral("Roboto"));
    QVERIFY2(styles.contains(u"Medium") && styles.contains(u"Bold"), qPrintable(styles.join(u',')));
    // QFontInfo tells which font is really used; QFont itself would only repeat the family that
    // was asked for.
    QCOMPARE(QFontInfo(baseFont()).family(), QStringLiteral("Roboto"));
    QCOMPARE(QFontInfo(baseFont()).pixelSize(), 14);
}

void StyleGalleryTest::controls_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("language");

    for (const auto* theme : {"dark", "light"}) {
        for (const auto* language : {"en", "fr"}) {
            // The row name, such as "dark-fr", matches the end of the picture's name, so a failed
            // row leads to its picture.
            QTest::addRow("%s-%s", theme, language) << theme << language;
        }
    }
}

// The theme and the catalogue are set before the page is built, then one grab of the shown page is
// saved and measured. Saving comes before the colour checks, so a row that fails them still leaves
// its picture to look at.
void StyleGalleryTest::controls() {
    QFETCH(QString, theme);
    QFETCH(QString, language);

    applyTheme(*qApp, theme);
    const MessageCatalogue catalogue(language);
    catalogue.install();
    const auto gallery = drawGallery(catalogue);
    gallery.page->resize(720, 760);
    gallery.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(gallery.page.get()));
    // One slider has the keyboard focus, to show how it looks.
    gallery.page->activateWindow();
    gallery.focused->slider()->setFocus();
    // The grab has to wait for the focus, which comes only after the window is active; otherwise
    // the picture would lack the focus look.
    QTRY_VERIFY_WITH_TIMEOUT(gallery.focused->slider()->hasFocus(), 10000);
    const auto picture = gallery.page->grab().toImage();
    QVERIFY(picture.save(picturePath(QStringLiteral("gallery-controls-%1-%2.png").arg(theme, language))));

    const auto colours = ThemePalette::forTheme(theme);
    const auto* page = gallery.page.get();
    // The bottom left corner lies in the page's margin, outside the cards and banners.
    QCOMPARE(pixelOf(picture, page, page, {1, page->height() - 2}), colours.background);
    // Four pixels in from the left and bottom edges is past the border, in the empty padding of
    // the card.
    QCOMPARE(pixelOf(picture, page, gallery.card, {4, gallery.card->height() - 4}), colours.surface);
    // Column 0 is the left border, and ten pixels down is clear of the corner.
    QCOMPARE(pixelOf(picture, page, gallery.card, {0, 10}), colours.line);
    // A primary button reads ink on accent; disabled it keeps its fill at 45 %.
    QCOMPARE(pixelOf(picture, page, gallery.primary, {3, 3}), colours.accent);
    // The point (3, 3) is inside the border but short of the text, so it reads the fill alone.
    const auto disabledFill = pixelOf(picture, page, gallery.disabledPrimary, {3, 3});
    // The button lies on the card, so its faded fill mixes with the surface colour and not with
    // the page's background.
    QVERIFY2(near(disabledFill, over(colours.accent, 0.45, colours.surface)),
             qPrintable(disabledFill.name()));
    // Danger: transparent fill with a bad-coloured border at half opacity.
    QCOMPARE(pixelOf(picture, page, gallery.danger, {3, 3}), colours.surface);
    QVERIFY(near(pixelOf(picture, page, gallery.danger, {0, 10}), over(colours.bad, 0.5, colours.surface)));
    // The error banner: the bad colour at about 14 % over the page, a line at 30 % below.
    const auto tint = pixelOf(picture, page, gallery.errorBanner, {2, 2});
    // The banners lie outside the cards, so here the page's background is what shows through.
    QVERIFY2(near(tint, over(colours.bad, 0.14, colours.background)), qPrintable(tint.name()));
    // The last pixel row is the line. The order of the layers matters: with a bad channel of 200
    // over a background of 0, the tint gives 28 and the line on top 60 + 19.6, about 80; without
    // the tint it would be 60.
    const auto lineBelow =
        pixelOf(picture, page, gallery.errorBanner, {2, gallery.errorBanner->height() - 1});
    // As in a browser, the tint runs under the line too.
    QVERIFY2(near(lineBelow, over(colours.bad, 0.3, over(colours.bad, 0.14, colours.background))),
             qPrintable(lineBelow.name()));
}

void StyleGalleryTest::splash_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QSize>("size");

    QTest::newRow("dark-1120x800") << "dark" << QSize(1120, 800);
    QTest::newRow("light-1120x800") << "light" << QSize(1120, 800);
    // A small window as well, to see how the splash fits when there is little room.
    QTest::newRow("dark-600x400") << "dark" << QSize(600, 400);
}

// Checks only that the splash can be drawn and saved; how it looks is left to the eye. The window
// owns the splash.
void StyleGalleryTest::splash() {
    QFETCH(QString, theme);
    QFETCH(QSize, size);

    QWidget window;
    window.resize(size);
    auto* splash = new Splash(&window, theme);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(splash->grab().save(picturePath(
        QStringLiteral("gallery-splash-%1-%2x%3.png").arg(theme).arg(size.width()).arg(size.height()))));
}

void StyleGalleryTest::pictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");

    QTest::newRow("logo") << "logo" << QSize(28, 28);
    // The file name holds only the width, so rows with the same picture need different widths, or
    // the later one would overwrite the earlier.
    QTest::newRow("logo enlarged") << "logo" << QSize(112, 112);
    QTest::newRow("chevron, dark theme") << "chevron-dark-theme" << QSize(40, 24);
    QTest::newRow("chevron, light theme") << "chevron-light-theme" << QSize(40, 24);
}

void StyleGalleryTest::pictures() {
    QFETCH(QString, name);
    QFETCH(QSize, size);

    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
    // False when the resource is not built in or cannot be parsed as SVG.
    QVERIFY(renderer.isValid());
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Starting fully transparent is what lets the count below
    // take any alpha above 0 as drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a target rectangle the picture is scaled to the whole image, so the row's size sets
    // its scale.
    renderer.render(&painter);
    // Painting has to be finished before the image is saved and read.
    painter.end();
    QVERIFY(picture.save(picturePath(QStringLiteral("gallery-%1-%2.png").arg(name).arg(size.width()))));
    int drawn = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            drawn += picture.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        }
    }
    // Catches a picture that parses but draws next to nothing. For 28 x 28 the limit is 784 / 10 =
    // 78, so at least 79 pixels must be touched; the count is the failure message.
    QVERIFY2(drawn > size.width() * size.height() / 10, QByteArray::number(drawn));
}

// Creates the QApplication that the widgets, the fonts and `qApp` in controls() depend on, before
// any test runs.
QTEST_MAIN(StyleGalleryTest)
#include "StyleGalleryTest.moc"
