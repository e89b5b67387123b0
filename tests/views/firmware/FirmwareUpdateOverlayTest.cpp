// The firmware update overlay: the bar over the four phase spans, its texts, how it covers the
// window and its content, what assistive tools learn, and following a whole update of the store.
#include "views/firmware/FirmwareUpdateOverlay.h"
#include "store/DeviceStore.h"
#include "support/CardPictures.h"
#include "support/ScriptedIndicator.h"
#include "support/TaskOutcome.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/i18n/Messages.h"
#include "views/style/Card.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

constexpr int patience = 10000; // ms

const QString keepPluggedIn = QStringLiteral("Keep the device plugged in. If it loses power now it repairs "
                                             "itself at the next start — it just takes a little longer.");

// A window with its content in one widget, as the main window has it.
struct Window {
    // The window has no layout, so the content is sized by hand and does not follow later resizes.
    // The overlay is made after the content and so starts above it in the stacking order.
    Window() {
        content = new QWidget(&window);
        auto* layout = new QVBoxLayout(content);
        button = new QPushButton(QStringLiteral("Connect"), content);
        layout->addWidget(button);
        window.resize(900, 640);
        content->resize(window.size());
        overlay = new FirmwareUpdateOverlay(&window);
        overlay->setCoveredContent(content);
    }

    // Owns the widgets below as its children; the raw pointers are valid only as long as this
    // member lives.
    QWidget window;
    QWidget* content = nullptr;
    QPushButton* button = nullptr;
    FirmwareUpdateOverlay* overlay = nullptr;
};

} // namespace

class FirmwareUpdateOverlayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other tests, so those that install no catalogue of their
    // own find the English texts.
    void initTestCase() {
        english_ = std::make_unique<MessageCatalogue>(MessageCatalogue::english);
        english_->install();
    }

    // The upload fills 0 to 600 in proportion to the bytes sent; the later phases each stand at
    // one fixed value.
    void barOverThePhaseSpans_data() {
        QTest::addColumn<FirmwareUpdateProgress>("progress");
        QTest::addColumn<int>("permille");

        // A total of 0 must not be divided by; it counts as a complete upload and gives 600.
        QTest::newRow("upload with total 0") << FirmwareUpdateProgress{UpdatePhase::Uploading, 0, 0} << 600;
        QTest::newRow("upload starting") << FirmwareUpdateProgress{UpdatePhase::Uploading, 0, 2500} << 0;
        // 1024 of 2500 bytes is 245.76 of the 600, so the value is rounded to 246, not cut to 245.
        QTest::newRow("upload one chunk in")
            << FirmwareUpdateProgress{UpdatePhase::Uploading, 1024, 2500} << 246;
        QTest::newRow("upload half way") << FirmwareUpdateProgress{UpdatePhase::Uploading, 1250, 2500} << 300;
        QTest::newRow("upload complete") << FirmwareUpdateProgress{UpdatePhase::Uploading, 2500, 2500} << 600;
        QTest::newRow("installing") << FirmwareUpdateProgress{UpdatePhase::Installing, 2500, 2500} << 700;
        // From here on the byte counts are 0 of 0, so the value has to come from the phase alone.
        QTest::newRow("reconnecting") << FirmwareUpdateProgress{UpdatePhase::Reconnecting, 0, 0} << 950;
        QTest::newRow("confirming") << FirmwareUpdateProgress{UpdatePhase::Confirming, 0, 0} << 1000;
        QTest::newRow("done") << FirmwareUpdateProgress{UpdatePhase::Done, 0, 0} << 1000;
    }

    void barOverThePhaseSpans() {
        QFETCH(FirmwareUpdateProgress, progress);
        QFETCH(int, permille);
        // The free function and the bar on screen are held to the same number, so the widget
        // cannot drift from the calculation.
        QCOMPARE(updateProgressPermille(progress), permille);
        Window window;
        window.overlay->setProgress(progress, QStringLiteral("1.0.1"));
        QCOMPARE(window.overlay->barValue(), permille);
    }

    void textsByPhase_data() {
        QTest::addColumn<UpdatePhase>("phase");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blueProgress");

        // The plain literals go into QString columns: Qt Test converts them from UTF-8, which the
        // ellipsis and the accented letters need.
        QTest::newRow("uploading") << UpdatePhase::Uploading << "en"
                                   << "Sending the new firmware…" << false;
        QTest::newRow("installing") << UpdatePhase::Installing << "en"
                                    << "Checking the new firmware…" << false;
        QTest::newRow("reconnecting") << UpdatePhase::Reconnecting << "en"
                                      << "Installing. The device is restarting…" << true;
        QTest::newRow("confirming") << UpdatePhase::Confirming << "en"
                                    << "Finishing up…" << false;
        QTest::newRow("reconnecting, French") << UpdatePhase::Reconnecting << "fr"
                                              << "Installation. L'appareil redémarre…" << true;
    }

    void textsByPhase() {
        QFETCH(UpdatePhase, phase);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(bool, blueProgress);
        // Installed before the overlay is made, so texts set at construction and texts set by
        // setProgress both come from the row's language. Being declared before the window, it also
        // outlives the overlay.
        const MessageCatalogue catalogue(language);
        catalogue.install();
        Window window;
        window.overlay->setProgress({phase, 0, 0}, QStringLiteral("1.0.1"));
        QCOMPARE(window.overlay->phaseText(), text);
        QCOMPARE(window.overlay->showsBlueProgress(), blueProgress);
        if (language == u"en") {
            QCOMPARE(window.overlay->heading(), QStringLiteral("Updating firmware to v1.0.1"));
            // The label is looked up in every English row, also where showsBlueProgress() is
            // false, so it has to exist in all phases with its text set. findChild returns null
            // for an unknown name and the result is used unchecked, so the object names must stay
            // as they are.
            auto* blue = window.overlay->findChild<QLabel*>(QStringLiteral("blueProgress"));
            QCOMPARE(
                blue->text(),
                QStringLiteral("Its light shows blue progress while it copies. This is the slowest part."));
            QCOMPARE(window.overlay->findChild<QLabel*>(QStringLiteral("keepPluggedIn"))->text(),
                     keepPluggedIn);
        } else {
            QCOMPARE(window.overlay->heading(), QStringLiteral("Mise à jour du firmware vers la v1.0.1"));
        }
    }

    void headingWithoutAVersion_data() {
        QTest::addColumn<std::optional<QString>>("version");
        QTest::newRow("none") << std::optional<QString>();
        // An optional that holds an empty string, unlike the row above, which holds nothing. Both
        // must drop the version part, or the heading would end in a bare "to v".
        QTest::newRow("empty") << std::optional(QString());
    }

    void headingWithoutAVersion() {
        QFETCH(std::optional<QString>, version);
        Window window;
        window.overlay->setProgress({UpdatePhase::Uploading, 0, 10}, version);
        QCOMPARE(window.overlay->heading(), QStringLiteral("Updating firmware"));
    }

    // The window is never shown here: role, name, modal state and relation must be right as soon
    // as the progress is set. The interface belongs to Qt's accessibility cache, so the test does
    // not delete it.
    void aModalAlertNamedByItsHeading() {
        Window window;
        window.overlay->setProgress({UpdatePhase::Installing, 0, 0}, QStringLiteral("1.0.1"));
        auto* accessible = QAccessible::queryAccessibleInterface(window.overlay);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::AlertMessage);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Updating firmware to v1.0.1"));
        QVERIFY(accessible->state().modal);
        const auto labels = accessible->relations(QAccessible::Labelled);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->object(), window.overlay->headingLabel());
        QCOMPARE(window.overlay->headingLabel()->objectName(), QStringLiteral("upd-title"));
        // Nothing to press.
        QVERIFY(window.overlay->findChildren<QPushButton*>().isEmpty());
    }

    void coversTheWindowAndItsContent() {
        Window window;
        window.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.window));
        QVERIFY(window.overlay->isHidden());
        // Naming the covered content changes nothing yet; the blur and the disabling come with
        // show() and go with hide().
        QCOMPARE(window.content->graphicsEffect(), nullptr);

        window.overlay->setProgress({UpdatePhase::Uploading, 0, 0}, QStringLiteral("1.0.1"));
        window.overlay->show();
        QCOMPARE(window.overlay->geometry(), window.window.rect());
        QVERIFY(qobject_cast<QGraphicsBlurEffect*>(window.content->graphicsEffect()));
        // Neither the pointer nor the keyboard reaches the content.
        QVERIFY(!window.button->isEnabled());
        auto* card = window.overlay->findChild<QWidget*>(QStringLiteral("updateOverlayCard"));
        QCOMPARE(card->width(), FirmwareUpdateOverlay::cardMaximumWidth);

        // It follows the window and stays above what the window adds.
        window.window.resize(700, 500);
        // The overlay learns of the new size through the event loop, so the geometry is waited for
        // instead of compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(window.overlay->geometry(), QRect(0, 0, 700, 500), patience);
        // A new child goes to the end of the parent's list, which is the top of the stack. The
        // overlay has to raise itself again, and raising moves it back to the end, which is what
        // the check below reads.
        auto* added = new QLabel(QStringLiteral("added"), &window.window);
        added->show();
        QTRY_COMPARE_WITH_TIMEOUT(window.window.children().last(), static_cast<QObject*>(window.overlay),
                                  patience);
        QVERIFY(card->width() <= FirmwareUpdateOverlay::cardMaximumWidth);
        // One pixel of slack is needed because QRect::center() rounds down: a card of even width
        // centred in 700 px has its centre at 349, while half the width is 350.
        QVERIFY(std::abs(card->geometry().center().x() - window.overlay->width() / 2) <= 1);

        // Hiding has to undo both effects, otherwise the window would stay blurred and unusable
        // after an update.
        window.overlay->hide();
        QCOMPARE(window.content->graphicsEffect(), nullptr);
        QVERIFY(window.button->isEnabled());
    }

    // The window is the overlay's own parent. Disabling or blurring it would take the overlay
    // along, so it is turned down as covered content. The content set earlier by the Window helper
    // is dropped as well, leaving nothing covered.
    void neverCoversItself() {
        Window window;
        window.overlay->setCoveredContent(&window.window);
        QCOMPARE(window.overlay->coveredContent(), nullptr);
        window.overlay->show();
        QVERIFY(window.overlay->isEnabled());
        QCOMPARE(window.window.graphicsEffect(), nullptr);
    }

    // As the main window takes it: made without a parent, then placed over a main window, whose
    // central widget it then covers.
    void coversAMainWindowItIsGivenTo() {
        QMainWindow window;
        auto* central = new QWidget;
        auto* button = new QPushButton(QStringLiteral("Connect"), central);
        window.setCentralWidget(central);
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* overlay = new FirmwareUpdateOverlay;
        // The move to a parent does the work of setCoveredContent here: geometry and central
        // widget are both taken over before the overlay is shown. From this call on the main
        // window owns the overlay.
        overlay->setParent(&window);
        QCOMPARE(overlay->geometry(), window.rect());
        QCOMPARE(overlay->coveredContent(), central);
        overlay->setProgress({UpdatePhase::Installing, 0, 0}, QStringLiteral("1.0.1"));
        overlay->show();
        QVERIFY(qobject_cast<QGraphicsBlurEffect*>(central->graphicsEffect()));
        QVERIFY(!button->isEnabled());
        window.resize(1000, 700);
        QTRY_COMPARE_WITH_TIMEOUT(overlay->geometry(), QRect(0, 0, 1000, 700), patience);
        overlay->hide();
        QCOMPARE(central->graphicsEffect(), nullptr);
        QVERIFY(button->isEnabled());
    }

    // hide() may only give back what show() took. Enabling the content regardless would switch on
    // a window that something else had disabled before the update.
    void leavesAContentDisabledByOthersDisabled() {
        Window window;
        window.content->setEnabled(false);
        window.overlay->show();
        window.overlay->hide();
        QVERIFY(!window.content->isEnabled());
    }

    // A whole automatic update of the store, shown chunk by chunk and phase by phase.
    void followsTheStoresUpdate() {
        // Declared before the store that is given its path, so the image file outlives its reader.
        ImageFile image(QStringLiteral("1.0.1"), 2500);
        ScriptedStore rig(image.path());
        rig.indicator->installs = QStringLiteral("1.0.1");
        QWidget window;
        // Must come before the connect below: Qt calls directly connected slots in the order they
        // were connected, so the recording sees the overlay after its own update.
        auto* overlay = new FirmwareUpdateOverlay(*rig.store, &window);
        QVERIFY(overlay->isHidden());
        struct Seen {
            bool shown;
            int bar;
            QString phase;
            bool blue;
        };
        QList<Seen> seen;
        // Looks after the overlay has followed the change.
        connect(rig.store.get(), &DeviceStore::changed, overlay, [&] {
            // The window is never shown, so isVisible() would stay false throughout. isVisibleTo()
            // tells whether the overlay would show if its window did.
            const Seen now{overlay->isVisibleTo(&window), overlay->barValue(), overlay->phaseText(),
                           overlay->showsBlueProgress()};
            // Looks that change neither visibility nor bar are left out, so a phase that keeps the
            // bar where it was, such as Done after Confirming at 1000, adds no entry.
            if (seen.isEmpty() || seen.last().shown != now.shown || seen.last().bar != now.bar) {
                seen.append(now);
            }
        });
        // The bundled image has to be known before connecting, because the update then starts by
        // itself; nothing below asks for it.
        QTRY_VERIFY_WITH_TIMEOUT(rig.store->bundledFirmware().has_value(), patience);
        COMPLETE(rig.store->connect(QStringLiteral("/dev/ttyACM0")));
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->update().value_or(FirmwareUpdateProgress{}).phase,
                                  UpdatePhase::Done, patience);
        // Done is not yet the end: the overlay still has to hide, and that look has to be recorded
        // before the list is examined.
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty() && !seen.last().shown, patience);

        QList<int> bars;
        for (const auto& each : seen) {
            // The bar of a hidden overlay is not seen by anyone, so only shown looks count towards
            // the order.
            if (each.shown) {
                bars.append(each.bar);
                // While the text speaks of sending, the bar may not pass 600, the end of the
                // upload span.
                QVERIFY(each.bar <= 600 || !each.phase.startsWith(u"Sending"));
                QCOMPARE(each.blue, each.phase == u"Installing. The device is restarting…");
            }
        }
        // Equal neighbours are allowed, but the bar may never move backwards. On failure the
        // message gives only the number of looks.
        QVERIFY2(std::is_sorted(bars.begin(), bars.end()), qPrintable(QString::number(bars.size())));
        // The upload must be seen to reach its end at 600, and each later phase must be seen at
        // its own value; a skipped phase would leave a gap here.
        for (const int expected : {600, 700, 950, 1000}) {
            QVERIFY2(bars.contains(expected), qPrintable(QString::number(expected)));
        }
        // The version was not set by the test but came through the store, and the heading keeps it
        // after the overlay has hidden.
        QCOMPARE(overlay->heading(), QStringLiteral("Updating firmware to v1.0.1"));
        QVERIFY(overlay->isHidden());
    }

    // The overlay over a window of cards while the indicator restarts, in both themes and languages
    // and at two window widths, saved into the build folder (update-overlay-*.png) for a look.
    void pictures_data() { testing::addPictureRows(); }

    void pictures() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(int, width);
        // The theme applies to the whole application, so each row sets its own before any widget
        // is built.
        applyTheme(*qApp, theme);
        const MessageCatalogue catalogue(language);
        catalogue.install();

        QWidget window;
        auto* content = new QWidget(&window);
        content->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 16, 20, 16);
        column->setSpacing(16);
        // Three cards stand in for the main window's content, so the blur and the veil have edges
        // and text to work on.
        for (const auto* title : {"liveLevel", "configuration", "firmware"}) {
            auto* card = new Card(message(title), content);
            auto* text = new QLabel(message("connectToSeeFirmware"), card->body());
            card->bodyLayout()->addWidget(text);
            // Keeps the first card tall enough for the point at 24, 60 sampled below to fall on
            // it.
            card->setMinimumHeight(120);
            column->addWidget(card);
        }
        column->addStretch(1);
        window.resize(width, 640);
        content->resize(window.size());
        auto* overlay = new FirmwareUpdateOverlay(&window);
        overlay->setCoveredContent(content);
        // Reconnecting puts the bar at 950, which leaves both a filled and an unfilled end to
        // sample. At 1000 there would be no unfilled part left.
        overlay->setProgress({UpdatePhase::Reconnecting, 0, 0}, QStringLiteral("1.0.1"));
        overlay->show();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto picture = window.grab().toImage();
        QVERIFY(testing::savePicture(picture, QStringLiteral("update-overlay")));

        const auto colours = ThemePalette::forTheme(theme);
        // Turns a point in a widget into one in the window and reads that pixel. Widget
        // coordinates are used directly as pixel positions, which fits a picture with a device
        // pixel ratio of 1.
        const auto at = [&](const QWidget* widget, QPoint point) {
            return picture.pixelColor(widget->mapTo(&window, point));
        };
        // Over the page background the veil is the background itself; over a card, 12 % of it shows.
        const auto overPage = at(&window, {2, window.height() - 2});
        // The point lies 2 px from the left and bottom edges, inside the column's 20 px margin, so
        // no card is under it. The slack of 2 absorbs rounding in the blur and the blending.
        QVERIFY2(std::abs(overPage.red() - colours.background.red()) <= 2 &&
                     std::abs(overPage.blue() - colours.background.blue()) <= 2,
                 qPrintable(overPage.name()));
        // The margins put the first card's corner at 20, 16, so this point is 4 px inside its left
        // edge and 44 px below its top.
        const auto overCard = at(&window, {24, 60});
        // Blends one colour channel: a veil of 240 over a card of 255 gives 211.2 + 30.6, rounded
        // to 242.
        const auto expected = [&](int front, int back) { return qRound(front * 0.88 + back * 0.12); };
        QVERIFY2(std::abs(overCard.red() - expected(colours.background.red(), colours.surface.red())) <= 2,
                 qPrintable(overCard.name()));
        auto* card = overlay->findChild<QWidget*>(QStringLiteral("updateOverlayCard"));
        // The overlay's own card lies above the veil, so its colours are compared exactly: the
        // surface 3 px in from the lower left corner, and the border line at the very edge, half
        // way down and clear of the corners.
        QCOMPARE(at(card, {3, card->height() - 3}), colours.surface);
        QCOMPARE(at(card, {0, card->height() / 2}), colours.line);
        auto* bar = overlay->findChild<QWidget*>(QStringLiteral("updateProgress"));
        QCOMPARE(bar->height(), 6);
        // Both samples are taken at half the bar's height of 6 px. At 950 permille a bar 400 px
        // wide would have its last 20 px unfilled, so 2 px from the right end shows the track.
        QCOMPARE(at(bar, {2, 3}), colours.accent);
        QCOMPARE(at(bar, {bar->width() - 2, 3}), colours.secondSurface);
        // In a narrow window the card gives up its maximum width and leaves 48 px free: in a
        // window of 400 px it would be at most 352 px wide.
        QCOMPARE(card->width(), std::min(FirmwareUpdateOverlay::cardMaximumWidth, width - 48));
        QCOMPARE(overlay->headingLabel()->font().pixelSize(), 16);
    }

private:
    // Held for the life of the test object, since headingWithoutAVersion and later tests expect
    // English after textsByPhase has installed and dropped a French catalogue.
    std::unique_ptr<MessageCatalogue> english_;
};

QTEST_MAIN(FirmwareUpdateOverlayTest)
#include "FirmwareUpdateOverlayTest.moc"
