/*
 * Drives the main window over scripted or simulated indicators and checks what the user would see:
 * start-up, language and theme, banners, layout, closing, and how little one reading redraws. A
 * test sets up its rig first, then makes the window, shows it where visibility or painting
 * matters, and acts through the store, the scripted transport or mouse clicks. Effects that may
 * arrive through the event loop are waited for with the QTRY macros, while those due at once are
 * compared directly. The redraw tests share one helper that brings a connected window to rest
 * before event filters start to count.
 */
#include "support/WindowRig.h"

#include "simulator/SimulatedDevice.h"
#include "support/AppUpdateFakeSource.h"
#include "support/EventCounter.h"
#include "support/FirstPaintProbe.h"
#include "support/TaskOutcome.h"
#include "views/colour/ColourField.h"
#include "views/colour/ColourWell.h"
#include "views/style/Card.h"
#include "views/style/SteadyLabel.h"
#include "views/style/Style.h"
#include "views/window/AppUpdateBanner.h"
#include "views/window/Banner.h"
#include "views/window/StandardCards.h"
#include "views/window/ThemeToggle.h"
#include "views/window/TopBar.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Gives no theme preference, so a window started from it is in English and dark.
const SystemPreferences englishSystem{.preferredLanguages = {QStringLiteral("en-GB")}};

QString stateText(const MainWindow& window) {
    return window.findChild<QLabel*>(QStringLiteral("stateText"))->text();
}

// Where `widget` starts, in the window's coordinates.
int topIn(const MainWindow& window, const QWidget* widget) {
    // QWidget::mapTo needs the window to be an ancestor of the widget, and the result means
    // something only once the layout has run.
    return widget->mapTo(&window, QPoint(0, 0)).y();
}

// "Class:objectName", to say which widget a test found at fault.
QString describe(const QObject* object) {
    return QString::fromLatin1(object->metaObject()->className()) + u':' + object->objectName();
}

// A store over the simulated indicator, as --mock gives it.
std::unique_ptr<DeviceStore> simulatedStore(const QTemporaryDir& folder) {
    // The store owns the device, which owns its settings. Their file lies in the folder, so the
    // folder has to last as long as the store is in use. The firmware path names no existing file.
    return std::make_unique<DeviceStore>(
        std::make_unique<SimulatedDevice>(
            std::make_unique<QSettings>(folder.filePath(QStringLiteral("mock.ini")), QSettings::IniFormat)),
        quickStoreTiming(), QStringLiteral("/nonexistent/none.qfw"));
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartFollowsTheSystem() {
        // The first preferred language wins, without its region: "fr-CA" gives "fr", although both
        // the second choice and the system's own language are English.
        WindowRig rig({.preferredLanguages = {QStringLiteral("fr-CA"), QStringLiteral("en-US")},
                       .language = QStringLiteral("en_US")});
        const auto window = rig.makeWindow();
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->preferences().language(), QStringLiteral("fr"));
        QCOMPARE(window->preferences().theme(), QStringLiteral("dark"));
        // What was taken from the system is stored at once, before the user has touched either
        // toggle.
        QCOMPARE(rig.stored(Preferences::languageKey), QStringLiteral("fr"));
        QCOMPARE(rig.stored(Preferences::themeKey), QStringLiteral("dark"));
        // Applied before the first frame: the dark palette and the French texts.
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x12, 0x12, 0x12));
        QCOMPARE(window->locale().language(), QLocale::French);
        QCOMPARE(stateText(*window), QStringLiteral("non connecté"));
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("languageToggle"))->text(),
                 QStringLiteral("FR"));
    }

    void storedPreferencesWin() {
        // The system asks for French and dark while the stored values say English and light, so
        // neither check below can pass by falling back to the system.
        WindowRig rig({.preferredLanguages = {QStringLiteral("fr-FR")}, .prefersLight = false});
        rig.preferenceStore()->setValue(Preferences::languageKey.toString(), QStringLiteral("en"));
        rig.preferenceStore()->setValue(Preferences::themeKey.toString(), QStringLiteral("light"));
        const auto window = rig.makeWindow();
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xf5, 0xf5, 0xf5));
        QCOMPARE(stateText(*window), QStringLiteral("not connected"));
    }

    // Each toggle re-styles or re-translates the window at once and is remembered.
    void togglesApplyLiveAndAreStored() {
        WindowRig rig(englishSystem);
        const auto window = rig.makeWindow();
        window->show();
        // These pointers are used across every switch below, so the test also relies on the
        // widgets being updated in place and not built anew.
        auto* themeToggle = window->findChild<ThemeToggle*>(QStringLiteral("themeToggle"));
        auto* languageToggle = window->findChild<QPushButton*>(QStringLiteral("languageToggle"));
        const auto* firstCard = window->findChild<Card*>(QStringLiteral("cardPlace0"));
        // The picture shows the theme a click would lead to: a sun while dark, a moon while light.
        QCOMPARE(themeToggle->picture(), ThemeToggle::Picture::Sun);
        QCOMPARE(firstCard->title(), QStringLiteral("Live level"));

        QTest::mouseClick(themeToggle, Qt::LeftButton);
        QCOMPARE(rig.stored(Preferences::themeKey), QStringLiteral("light"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xf5, 0xf5, 0xf5));
        // The palette and the application's style sheet are separate carriers of the theme, so
        // both are checked after a switch.
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#1f9d5f")));
        QCOMPARE(themeToggle->picture(), ThemeToggle::Picture::Moon);
        QCOMPARE(themeToggle->accessibleName(), QStringLiteral("Switch to dark mode"));

        QTest::mouseClick(languageToggle, Qt::LeftButton);
        QCOMPARE(rig.stored(Preferences::languageKey), QStringLiteral("fr"));
        QTRY_COMPARE(stateText(*window), QStringLiteral("non connecté"));
        QTRY_COMPARE(firstCard->title(), QStringLiteral("Niveau en direct"));
        QCOMPARE(window->locale().language(), QLocale::French);
        QCOMPARE(languageToggle->text(), QStringLiteral("FR"));
        // The language toggle names its target in that target's language, for those who can't read
        // the current one. The theme toggle beside it speaks the current language.
        QCOMPARE(languageToggle->accessibleName(), QStringLiteral("Switch to English"));
        QCOMPARE(themeToggle->accessibleName(), QStringLiteral("Passer en mode sombre"));

        // Changing the theme while in French shows that the new name and tooltip are made in the
        // language of the moment, not in the one the window started with.
        QTest::mouseClick(themeToggle, Qt::LeftButton);
        QCOMPARE(rig.stored(Preferences::themeKey), QStringLiteral("dark"));
        QCOMPARE(themeToggle->picture(), ThemeToggle::Picture::Sun);
        QCOMPARE(themeToggle->accessibleName(), QStringLiteral("Passer en mode clair"));
        QCOMPARE(themeToggle->toolTip(), QStringLiteral("Passer en mode clair"));

        QTest::mouseClick(languageToggle, Qt::LeftButton);
        QTRY_COMPARE(stateText(*window), QStringLiteral("not connected"));
        QCOMPARE(rig.stored(Preferences::languageKey), QStringLiteral("en"));
        QCOMPARE(themeToggle->accessibleName(), QStringLiteral("Switch to light mode"));
    }

    void bannersComeInOrder() {
        WindowRig rig(englishSystem);
        const auto source = std::make_shared<FakeAppUpdateSource>();
        // The simulated store is what brings up the mock banner. The update and error banners are
        // caused separately below, so that all three stand at once.
        const auto window = rig.makeWindow(source, simulatedStore(rig.folder));
        // The application update is looked for once the window shows, not before.
        QCOMPARE(source->checks, 0);
        window->show();
        QTRY_COMPARE(source->checks, 1);
        source->checkGate.open();
        rig.store->setError(QStringLiteral("Port is busy"));

        const auto* update = window->findChild<AppUpdateBanner*>(QStringLiteral("appUpdateBanner"));
        const auto* mock = window->findChild<Banner*>(QStringLiteral("mockBanner"));
        const auto* error = window->findChild<Banner*>(QStringLiteral("errorBanner"));
        QTRY_VERIFY(update->isVisible() && mock->isVisible() && error->isVisible());
        QCOMPARE(mock->text(), QStringLiteral("Simulated device (--mock) — no hardware is involved."));
        QCOMPARE(mock->property("class").toString(), QStringLiteral("banner banner-warn"));
        QCOMPARE(error->text(), QStringLiteral("Port is busy"));
        QCOMPARE(error->property("class").toString(), QStringLiteral("banner banner-error"));

        // From top to bottom: the bar, three banners and four card places, eight widgets in all
        // and so seven neighbouring pairs to compare.
        QList<const QWidget*> order{&window->topBar(), update, mock, error};
        for (int index = 0; index < 4; ++index) {
            order << window->findChild<QWidget*>(QStringLiteral("cardPlace%1").arg(index));
        }
        // Before the layout has run, positions may all be equal. Waiting until the last card lies
        // below the error banner keeps the loop from comparing unsettled places.
        QTRY_VERIFY(topIn(*window, order.last()) > topIn(*window, error));
        for (qsizetype index = 1; index < order.size(); ++index) {
            QVERIFY2(topIn(*window, order[index - 1]) < topIn(*window, order[index]),
                     qPrintable(order[index]->objectName()));
        }
    }

    // The check loads what the first frame does not need, so it starts only once that frame is
    // painted; later frames start no other.
    void theUpdateCheckWaitsForTheFirstFrame() {
        WindowRig rig(englishSystem);
        const auto source = std::make_shared<FakeAppUpdateSource>();
        const auto window = rig.makeWindow(source);
        // Has to be in place before the window shows, or the first paint would pass unseen. It
        // keeps the number of checks as it was at that moment, which can't be read afterwards.
        const FirstPaintProbe<int> probe(*window, [&source] { return source->checks; });
        window->show();
        QTRY_VERIFY(probe.atFirstPaint.has_value());
        QCOMPARE(*probe.atFirstPaint, 0);
        QTRY_COMPARE(source->checks, 1);

        // Hiding, showing and repainting give the window new frames, and processEvents lets a
        // check queued by them start, so a count still at one means that none was.
        window->hide();
        window->show();
        window->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(source->checks, 1);
        source->checkGate.open();
        QTRY_VERIFY(window->findChild<AppUpdateBanner*>(QStringLiteral("appUpdateBanner"))->isVisible());
    }

    // As the program opens it: the first frame is the splash alone, with no text, style sheet or
    // interior made yet; the interior follows under the splash, and the update check after it.
    void aWindowThatWaitsWithItsInteriorPaintsTheSplashAlone() {
        WindowRig rig(englishSystem);
        // Both settings have to be made before makeWindow, which reads the rig to build the
        // window.
        rig.interiorAfterFirstFrame = true;
        rig.splash = SplashTiming{};
        // The style sheet belongs to the application and outlasts a window. One left by an earlier
        // test would make the probe report a sheet this window never set.
        qApp->setStyleSheet(QString());
        const auto source = std::make_shared<FakeAppUpdateSource>();
        const auto window = rig.makeWindow(source);
        struct AtFirstPaint {
            bool topBar;
            bool styleSheet;
            int checks;
        };
        // Looks at everything during the first paint itself. By the time the test runs again, the
        // interior may already have been built.
        const FirstPaintProbe<AtFirstPaint> probe(*window, [&window, &source] {
            return AtFirstPaint{.topBar = window->findChild<TopBar*>() != nullptr,
                                .styleSheet = !qApp->styleSheet().isEmpty(),
                                .checks = source->checks};
        });
        window->show();
        QTRY_VERIFY(probe.atFirstPaint.has_value());
        QVERIFY(!probe.atFirstPaint->topBar);
        QVERIFY(!probe.atFirstPaint->styleSheet);
        QCOMPARE(probe.atFirstPaint->checks, 0);

        // The update check comes last in the start-up, so once it is counted the interior can be
        // looked for without further waiting.
        QTRY_COMPARE(source->checks, 1);
        QVERIFY(window->findChild<TopBar*>() != nullptr);
        QVERIFY(!qApp->styleSheet().isEmpty());
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("cardPlace0")) != nullptr);
        const auto* splash = window->findChild<Splash*>();
        QVERIFY(splash != nullptr);
        // childAt gives the topmost child at a point, so this shows that the splash still covers
        // the finished interior.
        QCOMPARE(window->childAt(window->rect().center()), splash);
        // Asking for the interior a second time must build nothing: there is still exactly one top
        // bar.
        window->buildInterior();
        QCOMPARE(window->findChildren<TopBar*>().size(), 1);
        source->checkGate.open();
        QTRY_VERIFY(window->findChild<AppUpdateBanner*>(QStringLiteral("appUpdateBanner"))->isVisible());
    }

    void theSimulatedDeviceBannerOnlyWithMock() {
        WindowRig rig(englishSystem);
        const auto window = rig.makeWindow();
        // A child of a hidden window never counts as visible, so without this call the three
        // checks below would pass whatever the banners did.
        window->show();
        QVERIFY(!window->findChild<Banner*>(QStringLiteral("mockBanner"))->isVisible());
        QVERIFY(!window->findChild<Banner*>(QStringLiteral("errorBanner"))->isVisible());
        QVERIFY(!window->findChild<AppUpdateBanner*>(QStringLiteral("appUpdateBanner"))->isVisible());
    }

    // "--mock" in the simulated-device banner is code: in the fixed-pitch face, its two hyphens
    // as typed; the rest of the text in the window's face, and screen readers get it all as text.
    void theMockOptionShowsAsCode_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << "en"
                                 << "Simulated device (--mock) — no hardware is involved.";
        QTest::newRow("French") << "fr"
                                << "Appareil simulé (--mock) — aucun matériel n'est utilisé.";
    }

    void theMockOptionShowsAsCode() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        WindowRig rig({.preferredLanguages = {language}});
        // Holds the settings file of the simulated device, apart from the rig's own folder.
        const QTemporaryDir mock;
        const auto window = rig.makeWindow(nullptr, simulatedStore(mock));
        window->show();
        auto* banner = window->findChild<Banner*>(QStringLiteral("mockBanner"));
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(banner->text(), text);
        auto* label = banner->findChild<QLabel*>(QStringLiteral("bannerText"));
        // The label's own text is markup, so its accessible name has to be given separately as
        // plain text.
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), text);

        // Parsing the markup as a document and reading it back as plain text shows that no
        // character was lost or replaced, such as two hyphens turned into a dash.
        QTextDocument shown;
        shown.setHtml(label->text());
        QCOMPARE(shown.toPlainText(), text);
        // QFontInfo gives the family really used, which may differ from the one asked for. Both
        // sides of the comparison below go through it for that reason.
        const QFontInfo fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        QStringList pieces;
        // A fragment is a run of text in one format. Those in the fixed-pitch family are put
        // between backquotes, so the joined pieces show both the text and where the code face
        // starts and ends.
        for (auto block = shown.begin(); block != shown.end(); block = block.next()) {
            for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
                const auto fragment = piece.fragment();
                const QFontInfo face(fragment.charFormat().font());
                pieces << (face.family() == fixed.family() ? u'`' + fragment.text() + u'`' : fragment.text());
            }
        }
        // The option is six characters long. In the English text it starts at 18, so the expected
        // string is the first 18 characters, the option in backquotes, and the rest from 24, the
        // closing bracket.
        const auto at = text.indexOf(QStringLiteral("--mock"));
        QCOMPARE(pieces.join(QString()), text.left(at) + QStringLiteral("`--mock`") + text.mid(at + 6));
    }

    void dismissingTheErrorBanner() {
        WindowRig rig(englishSystem);
        const auto window = rig.makeWindow();
        window->show();
        rig.store->setError(QStringLiteral("Port is busy"));
        auto* error = window->findChild<Banner*>(QStringLiteral("errorBanner"));
        QTRY_VERIFY(error->isVisible());
        auto* close = error->closeButton();
        QCOMPARE(close->text(), QStringLiteral("×"));
        QCOMPARE(close->accessibleName(), QStringLiteral("Dismiss"));
        QTest::mouseClick(close, Qt::LeftButton);
        // The click clears the error in the store itself and at once; only the banner's
        // disappearance may take a turn of the event loop.
        QCOMPARE(rig.store->error(), std::nullopt);
        QTRY_VERIFY(!error->isVisible());
    }

    // A port refused for lack of permission: the failure as it stands, then the way to fix it, in
    // the language of the moment. Any other failure stands alone, whatever its words.
    void aPortRefusedForPermissionNamesTheFix_data() {
        QTest::addColumn<ErrorKind>("kind");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        // Each text begins with a line break because it is appended directly to the failure, which
        // puts the advice on a line of its own.
        QTest::newRow("permission missing")
            << ErrorKind::PortAccessDenied
            << QStringLiteral("\nYour account is not allowed to open serial ports: install the Quorvane udev "
                              "rule (see the README) and plug the device in again, or add yourself to the "
                              "dialout group and log in again.")
            << QStringLiteral("\nVotre compte n'a pas le droit d'ouvrir les ports série : installez la règle "
                              "udev de Quorvane (voir le README) puis rebranchez l'appareil, ou ajoutez-vous "
                              "au groupe dialout puis rouvrez votre session.");
        // Empty additions mean that the banner must show the bare failure in both languages.
        QTest::newRow("another failure") << ErrorKind::Other << QString() << QString();
    }

    void aPortRefusedForPermissionNamesTheFix() {
        QFETCH(ErrorKind, kind);
        QFETCH(QString, english);
        QFETCH(QString, french);
        // The words "Permission denied" are in the failure for both rows, so only the kind of
        // error can decide whether the advice appears.
        const auto failure = QStringLiteral("cannot open /dev/ttyACM0: Permission denied");
        WindowRig rig(englishSystem);
        rig.scripted.transport->setOpenFailure(failure, kind);
        const auto window = rig.makeWindow();
        window->show();
        auto* error = window->findChild<Banner*>(QStringLiteral("errorBanner"));

        const auto connecting = outcomeOf(rig.store->connect(indicatorPath));
        QTRY_VERIFY_WITH_TIMEOUT(connecting->done, taskPatience);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), failure + english);

        // Switched while the banner stands: the advice has to change language, while the failure's
        // own words stay as they came.
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("languageToggle")), Qt::LeftButton);
        QTRY_COMPARE(error->text(), failure + french);

        // A later error of another sort must stand alone, with no advice left over from the
        // refused port.
        QTest::mouseClick(error->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!error->isVisible());
        rig.store->setError(QStringLiteral("Port is busy"));
        QTRY_COMPARE(error->text(), QStringLiteral("Port is busy"));
    }

    void theMainColumnIsCentredAndBounded() {
        WindowRig rig(englishSystem);
        const auto window = rig.makeWindow();
        // Wider than the column's limit of 1100, so that there is room left over to share between
        // the two sides.
        window->resize(1500, 900);
        window->show();
        const auto* column = window->findChild<QWidget*>(QStringLiteral("mainColumn"));
        const auto* first = window->findChild<QWidget*>(QStringLiteral("cardPlace0"));
        const auto* page = window->findChild<QWidget*>(QStringLiteral("page"));
        QTRY_COMPARE(column->width(), 1100);
        QTRY_VERIFY(first->height() > 0);
        const int left = column->x();
        // QRect::right() is the last pixel inside, one less than x plus width, hence the extra
        // one. For a page 1500 wide and a column at 200, right() is 1299 and the margin is 1500 -
        // 1299 - 1 = 200.
        const int right = page->width() - column->geometry().right() - 1;
        // An odd remainder can't be halved evenly: 385 spare pixels give 192 and 193, so a
        // difference of one is accepted.
        QVERIFY2(std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(left).arg(right)));
        const auto* second = window->findChild<QWidget*>(QStringLiteral("cardPlace1"));
        // Both positions are relative to the same parent, so their difference is the gap between
        // the cards.
        QTRY_COMPARE(second->y() - (first->y() + first->height()), 16);

        // Narrower than the limit: the column has to shrink with the window and stay strictly
        // below its width.
        window->resize(900, 640);
        QTRY_VERIFY(column->width() < 900);
    }

    void cardsReplaceThePlaceholders() {
        WindowRig rig(englishSystem);
        const auto window = rig.makeWindow();
        // A QPointer turns null when its widget is destroyed, which lets the test see the
        // placeholder go without touching freed memory.
        const QPointer<QWidget> placeholder = window->findChild<QWidget*>(QStringLiteral("cardPlace2"));
        QList<QWidget*> cards;
        for (const auto* name : {"live", "configuration", "colour", "firmware"}) {
            auto* card = new QLabel(QLatin1String(name));
            card->setObjectName(QLatin1String(name));
            cards << card;
        }
        window->setCards(cards[0], cards[1], cards[2], cards[3]);
        // No events are processed in between, so the placeholder has to be deleted within setCards
        // itself; a deleteLater would not be done yet.
        QVERIFY(placeholder.isNull());
        window->show();
        for (qsizetype index = 1; index < cards.size(); ++index) {
            QTRY_VERIFY(cards[index - 1]->y() < cards[index]->y());
            // Having one common parent is also what makes the y positions comparable.
            QCOMPARE(cards[index]->parentWidget(), cards[0]->parentWidget());
        }
    }

    // The overlay shows only while an update blocks the window.
    void theOverlayFollowsTheStore() {
        WindowRig rig(englishSystem);
        const auto window = rig.makeWindow();
        window->show();
        // Made without a parent: the window adopts it and from then on deletes it.
        auto* overlay = new QWidget;
        window->setUpdateOverlay(overlay);
        QCOMPARE(overlay->parentWidget(), window.get());
        QVERIFY(!overlay->isVisible());
        // The overlay is already sized to the whole window while hidden, so it covers everything
        // from the moment it shows.
        QCOMPARE(overlay->geometry(), window->rect());
    }

    // While a firmware update blocks the window: the overlay, no application-update banner, and
    // the error banner still.
    void aBlockingUpdateCoversTheWindow() {
        const ImageFile image(QStringLiteral("1.0.1"), 2500);
        auto timing = quickStoreTiming();
        // The upload waits on its first command for as long as the test runs.
        timing.channel.command = std::chrono::minutes(5);
        WindowRig rig(englishSystem, image.path(), timing);
        // Stays silent only to the command that begins the upload. An empty optional leaves any
        // other command to the scripted indicator's usual answer, so connecting still works.
        rig.scripted.indicator->override = [](const QString& command) -> std::optional<Answer> {
            return command.startsWith(QStringLiteral("fw begin")) ? std::optional(Answer::silence())
                                                                  : std::nullopt;
        };
        const auto source = std::make_shared<FakeAppUpdateSource>();
        const auto window = rig.makeWindow(source);
        auto* overlay = new QWidget;
        window->setUpdateOverlay(overlay);
        window->show();
        QTRY_COMPARE(source->checks, 1);
        source->checkGate.open();
        const auto* update = window->findChild<AppUpdateBanner*>(QStringLiteral("appUpdateBanner"));
        // The banner has to be seen first, or its absence during the update would prove nothing.
        QTRY_VERIFY(update->isVisible());

        // Connecting is all the test asks for; the update starts from it by itself. The test
        // therefore waits for the store to be blocking and looks at the connection's own outcome
        // only at the end.
        const auto connecting = outcomeOf(rig.store->connect(indicatorPath));
        QTRY_VERIFY_WITH_TIMEOUT(rig.store->updateBlocking(), taskPatience);
        QTRY_VERIFY(overlay->isVisible());
        QVERIFY(!update->isVisible());
        // An error set in the middle of the update has to reach the user even though the overlay
        // is up.
        rig.store->setError(QStringLiteral("Port is busy"));
        QTRY_VERIFY(window->findChild<Banner*>(QStringLiteral("errorBanner"))->isVisible());

        // Unplugged: the upload fails, the window is free again, and nothing waits on the store.
        rig.scripted.transport->signalClosed(QStringLiteral("unplugged"));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.store->updateBlocking(), taskPatience);
        QTRY_VERIFY(!overlay->isVisible());
        QTRY_VERIFY(update->isVisible());
        QVERIFY(connecting->done);
    }

    void closeReleasesAHeldColourFirst_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("colour held") << true;
        QTest::newRow("nothing held") << false;
    }

    void closeReleasesAHeldColourFirst() {
        QFETCH(bool, held);
        WindowRig rig(englishSystem);
        const auto window = rig.makeWindow();
        window->show();
        COMPLETE(rig.store->connect(indicatorPath));
        QCOMPARE(rig.store->state(), ConnectionState::Connected);
        if (held) {
            COMPLETE(rig.store->holdColor(QStringLiteral("#FF00FF")));
        }
        // Drops what was said while connecting and holding, so that the list below contains only
        // what closing sends.
        rig.scripted.indicator->heard.clear();
        QSignalSpy closing(window.get(), &MainWindow::closing);

        // QWidget::close returns false when the window declines the event. With a colour held, the
        // window declines at first and closes itself once the release is through; with nothing
        // held it closes at once.
        const bool closedAtOnce = window->close();
        QCOMPARE(closedAtOnce, !held);
        // The signal comes exactly once on either path, whether the close was immediate or put
        // off.
        QTRY_COMPARE_WITH_TIMEOUT(closing.count(), 1, taskPatience);
        QTRY_VERIFY(!window->isVisible());
        // Polls run on their own timing and could fall anywhere, so they are left out before the
        // exact comparison.
        QCOMPARE(rig.scripted.indicator->heardWithoutPolls(),
                 held ? QStringList{QStringLiteral("led auto")} : QStringList{});
        QCOMPARE(rig.store->ledHeld(), false);
    }

    // An indicator that does not answer cannot keep the window open.
    void aSilentIndicatorDelaysTheCloseOnlyBriefly() {
        WindowRig rig(englishSystem);
        // Connecting and holding a colour are answered as usual; only the release gets no answer,
        // so the close depends on the window's own limit to its waiting.
        rig.scripted.indicator->override = [](const QString& command) -> std::optional<Answer> {
            return command == QStringLiteral("led auto") ? std::optional(Answer::silence()) : std::nullopt;
        };
        const auto window = rig.makeWindow();
        window->show();
        COMPLETE(rig.store->connect(indicatorPath));
        COMPLETE(rig.store->holdColor(QStringLiteral("#FF00FF")));
        QSignalSpy closing(window.get(), &MainWindow::closing);
        QVERIFY(!window->close());
        // A second close while the release waits starts nothing more.
        QVERIFY(!window->close());
        QTRY_COMPARE_WITH_TIMEOUT(closing.count(), 1, taskPatience);
        QTRY_VERIFY(!window->isVisible());
        // Two close calls were made, yet the release was sent once.
        QCOMPARE(rig.scripted.indicator->count(QStringLiteral("led auto")), 1);

        // The unanswered command runs out (the polls queued behind it go out again) before the
        // store goes, so no command is left waiting on a destroyed channel.
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.scripted.indicator->heard
                .mid(rig.scripted.indicator->heard.lastIndexOf(QStringLiteral("led auto")))
                .contains(QStringLiteral("dba")),
            taskPatience);
    }

    // A reading of a quiet room changes the live level card and nothing else: nothing else is
    // drawn again, not even what lies behind the parts that change, and only the labels that show
    // the figures are measured again.
    void aReadingRedrawsOnlyTheLiveLevelCard() {
        WindowRig rig(englishSystem);
        int readings = 0;
        const auto window = connectedWithChangingReadings(rig, readings);
        // The helper returns null after a failed step, and the test must stop there before using
        // the window.
        QVERIFY(window);

        // Counting starts only now, with the window at rest, so the paints and layouts of start-up
        // are not blamed on a reading.
        const EventCounter paints(QEvent::Paint);
        const EventCounter layouts(QEvent::LayoutRequest);
        const int before = readings;
        // Four more readings make it likely that the figures and the graph really change; the
        // pause after them lets the last one be painted too.
        QTRY_VERIFY(readings >= before + 4);
        QTest::qWait(500);

        const auto* live = window->findChild<QWidget*>(QStringLiteral("liveLevelPanel"));
        QVERIFY(live);
        // Climbs through the parents, starting with the object itself, so the panel counts as
        // being within itself.
        const auto within = [&](const QObject* object) {
            for (; object != nullptr; object = object->parent()) {
                if (object == live) {
                    return true;
                }
            }
            return false;
        };
        // The well that previews the flashing colour blinks whatever the reading.
        const auto* blinking = window->findChild<ColourField*>(QStringLiteral("colourMax"))->well();
        QStringList strays;
        // Guards against an empty success: with no paint seen at all, the list of strays would be
        // empty as well.
        bool liveDrawn = false;
        for (const auto* painted : paints.receivers()) {
            liveDrawn = liveDrawn || within(painted);
            if (!within(painted) && painted != blinking) {
                strays << describe(painted);
            }
        }
        QVERIFY(liveDrawn);
        QVERIFY2(strays.isEmpty(), qPrintable(QStringLiteral("drawn again: ") + strays.join(u' ')));
        // The live card gets no exemption here: even inside it, only labels of this one class may
        // ask for a new layout.
        for (const auto* asked : layouts.receivers()) {
            QVERIFY2(qobject_cast<const SteadyLabel*>(asked),
                     qPrintable(QStringLiteral("laid out again: ") + asked->metaObject()->className()));
        }
    }

    // Each paint pass costs a trip to the display server; what one reading changes shares one.
    void aReadingIsPaintedInOnePass() {
        WindowRig rig(englishSystem);
        int readings = 0;
        const auto window = connectedWithChangingReadings(rig, readings);
        QVERIFY(window);
        const auto* reading = window->findChild<QLabel*>(QStringLiteral("liveReading"));
        const auto* graph = window->findChild<QWidget*>(QStringLiteral("levelHistoryGraph"));
        QVERIFY(reading && graph);

        // The window is already connected and settled, so the passes recorded from here on belong
        // to the readings.
        const PassRecorder passes(*window, {reading, graph});
        const int before = readings;
        QTRY_VERIFY(readings >= before + 4);
        QTest::qWait(500);

        const auto readingPasses = passes.passesPainting(reading);
        // Asks for fewer passes than readings, because two readings close together may be painted
        // in one.
        QVERIFY(readingPasses.size() >= 3);
        // The lists have to be equal, not just equally long. If the graph were painted in a pass
        // of its own, they would differ, as [1, 3] does from [2, 4].
        QCOMPARE(passes.passesPainting(graph), readingPasses);
    }

    // The window's parts that show no reading set nothing again when one comes.
    void aReadingRetellsNoTooltip() {
        WindowRig rig(englishSystem);
        int readings = 0;
        const auto window = connectedWithChangingReadings(rig, readings);
        QVERIFY(window);

        // Qt sends this event for each call of setToolTip, even with an unchanged text, so a
        // needless repeat is caught too.
        const EventCounter told(QEvent::ToolTipChange);
        const int before = readings;
        QTRY_VERIFY(readings >= before + 4);
        QStringList retold;
        for (const auto* receiver : told.receivers()) {
            retold << describe(receiver);
        }
        QVERIFY2(retold.isEmpty(), qPrintable(retold.join(u' ')));
    }

private:
    // Which paint pass of a window (each answer to its update request) painted each of `watched`.
    class PassRecorder : public QObject {
    public:
        // Keeps a reference to the window and compares plain pointers, so the window and the
        // watched widgets have to outlive the recorder.
        PassRecorder(const QWidget& window, QList<const QWidget*> watched)
            : window_(window)
            , watched_(std::move(watched)) {
            // A filter on the application sees events for all objects of its thread before they
            // are delivered, so the widgets themselves need no change.
            QCoreApplication::instance()->installEventFilter(this);
        }
        ~PassRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }

        // Gives an empty list for a widget that was not painted since the recorder was made.
        QList<int> passesPainting(const QWidget* widget) const { return painted_.value(widget); }

    protected:
        bool eventFilter(QObject* receiver, QEvent* event) override {
            // The request reaches the filter before the window answers it, so the number goes up
            // ahead of the paints it causes. A paint outside any request counts towards the latest
            // pass.
            if (receiver == &window_ && event->type() == QEvent::UpdateRequest) {
                ++pass_;
            } else if (event->type() == QEvent::Paint && watched_.contains(receiver)) {
                auto& passes = painted_[static_cast<const QWidget*>(receiver)];
                // A widget painted more than once in a pass is noted once: paints in passes 1, 1
                // and 2 give [1, 2]. Passes only go up, so looking at the last entry is enough.
                if (passes.isEmpty() || passes.last() != pass_) {
                    passes << pass_;
                }
            }
            // Returning false lets the event go on to its receiver; the recorder only watches.
            return false;
        }

    private:
        const QWidget& window_;
        const QList<const QWidget*> watched_;
        int pass_ = 0;
        QHash<const QWidget*, QList<int>> painted_;
    };

    // The window with its cards, shown and connected to an indicator whose every reading differs
    // from the one before; `readings` counts them. Null when it failed (the test has said why).
    static std::unique_ptr<MainWindow> connectedWithChangingReadings(WindowRig& rig, int& readings) {
        // The counter is captured by reference and belongs to the test, so it has to live for as
        // long as the indicator may be polled.
        rig.scripted.indicator->override = [&readings](const QString& command) -> std::optional<Answer> {
            if (command == QStringLiteral("dba")) {
                ++readings;
                // The remainder is taken first, so the values run in steps of 1.3 from 40.0 to
                // 47.8: reading 1 says 41.3, reading 6 says 47.8 and reading 7 starts over at
                // 40.0. Neighbours therefore always differ.
                return Answer::say({QStringLiteral("dba: %1 dBA").arg(40 + readings % 7 * 1.3, 0, 'f', 1)});
            }
            return std::nullopt;
        };
        auto window = rig.makeWindow();
        addStandardCards(*window);
        window->resize(1120, 800);
        window->show();
        // When they fail, the QtTest macros leave the function with a plain return, which one that
        // returns a pointer can't compile. The lambda returns nothing and so gives them a place to
        // stop.
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            const auto connected = outcomeOf(rig.store->connect(indicatorPath));
            QTRY_VERIFY(connected->done);
            QVERIFY(connected->value == std::optional(true));
            // The work that follows a connection has to be over: the draft is there, the firmware
            // is known, the store is idle and three readings have come. Otherwise its redraws
            // would fall into the tests' counts.
            QTRY_VERIFY(rig.store->draft() && rig.store->firmwareKnown() && !rig.store->busy() &&
                        readings >= 3);
            // Leaves time for the last changes of start-up to be painted before a caller begins to
            // count.
            QTest::qWait(500);
        }();
        // A failure inside the lambda ends only the lambda, so it is asked for here. The move is
        // needed because a conditional expression would otherwise try to copy the unique_ptr.
        return QTest::currentTestFailed() ? nullptr : std::move(window);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
