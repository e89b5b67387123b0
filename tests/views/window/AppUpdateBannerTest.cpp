/*
 * Drives the update banner through a real `AppUpdateState` over a fake source, and checks its
 * texts, buttons, visibility and look. The source holds a check or an installation at a gate until
 * the test opens it, so each step can be looked at while it is under way. Clicks go from the
 * banner to the state and on to the source, and the result comes back as a change in the banner.
 * Most checks read that change at once, without waiting for the event loop.
 */
#include "views/window/AppUpdateBanner.h"

#include "appupdate/AppUpdateState.h"
#include "support/AppUpdateFakeSource.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

using namespace quorvane;
using namespace quorvane::testing;
using InstallState = AppUpdateState::InstallState;

namespace {

// A banner over a state whose offer of 1.1.0 has arrived, in a window that is never shown.
struct OfferedBanner {
    // The order of these members matters. The state needs the source and the banner needs both the
    // state and the window, and they are destroyed in reverse. The banner therefore leaves its
    // parent window before the window goes; otherwise the window would try to delete a child that
    // is a member here.
    std::shared_ptr<FakeAppUpdateSource> source = std::make_shared<FakeAppUpdateSource>();
    AppUpdateState state{source};
    QWidget window;
    AppUpdateBanner banner{state, &window};

    OfferedBanner() {
        // The check has to be started before its gate is opened; until then the banner is still
        // hidden.
        state.checkOnce();
        source->checkGate.open();
    }
    // Lets a running installation end, so nothing waits when the test ends.
    ~OfferedBanner() { source->installGate.open(); }

    // The parts are found by object name. If a name changes in the banner, `findChild` gives null
    // and the tests crash here instead of failing a comparison.
    QString text() const { return banner.findChild<QLabel*>(QStringLiteral("appUpdateText"))->text(); }
    QPushButton* action() const { return banner.findChild<QPushButton*>(QStringLiteral("appUpdateInstall")); }
    QPushButton* close() const { return banner.findChild<QPushButton*>(QStringLiteral("appUpdateDismiss")); }

    // Expects a freshly made banner, which is already at `Idle`. One click starts an installation,
    // which stays at `Installing` because its gate is shut; `Failed` opens the gate with an error
    // text.
    void bringTo(InstallState wanted) {
        if (wanted == InstallState::Idle) {
            return;
        }
        QTest::mouseClick(action(), Qt::LeftButton);
        if (wanted == InstallState::Failed) {
            // Must come before the gate opens, since the warning is written as the failure
            // arrives. An ignored message is taken out before the `failOnWarning` set in `init()`
            // sees it, and the test fails if it never comes.
            QTest::ignoreMessage(QtWarningMsg, "app update install failed: disk full");
            source->installGate.open(QStringLiteral("disk full"));
        }
    }
};

// `colour` at `opacity` over `behind`.
QColor over(const QColor& colour, double opacity, const QColor& behind) {
    // For example, a channel of 200 at 0.14 over 20 gives 28 + 17.2 = 45.2, rounded to 45.
    const auto mix = [&](int front, int back) { return qRound(front * opacity + back * (1 - opacity)); };
    return {mix(colour.red(), behind.red()), mix(colour.green(), behind.green()),
            mix(colour.blue(), behind.blue())};
}

// Two steps of slack per channel, for the rounding between this arithmetic and the painted pixel.
bool near(const QColor& actual, const QColor& expected) {
    return std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2 &&
           std::abs(actual.blue() - expected.blue()) <= 2;
}

} // namespace

// Qt Test runs the slots in the order they are declared, which is what keeps the themed test at
// the end.
class AppUpdateBannerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void hiddenUntilSomethingIsOffered();
    void showsTheOfferWithItsStyleClasses();
    void eachStateShowsItsTextAndButton_data();
    void eachStateShowsItsTextAndButton();
    void pressingInstallTwiceStartsOneInstallation();
    void pressingAgainAfterAFailureRetries();
    void closeDismissesTheOffer_data();
    void closeDismissesTheOffer();
    void blockingHidesTheBannerAndRestoresItAsItWas_data();
    void blockingHidesTheBannerAndRestoresItAsItWas();
    void followsTheLanguage();
    // Last: it puts a theme on the whole application.
    void looksLikeAnInformationBanner_data();
    void looksLikeAnInformationBanner();

private:
    // Filled in `initTestCase()` and kept for the whole run, since a catalogue's language goes
    // away with the object, as `followsTheLanguage()` shows.
    std::optional<MessageCatalogue> english_;
};

void AppUpdateBannerTest::initTestCase() {
    english_.emplace(MessageCatalogue::english);
    english_->install();
}

void AppUpdateBannerTest::init() {
    // Qt Test drops these patterns after each test function, so they are set anew here and not
    // once in `initTestCase()`.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^app update")));
}

void AppUpdateBannerTest::hiddenUntilSomethingIsOffered() {
    const auto source = std::make_shared<FakeAppUpdateSource>();
    AppUpdateState state(source);
    QWidget window;
    AppUpdateBanner banner(state, &window);
    // `isHidden()` tells whether the banner itself is hidden. `isVisible()` would be no use here,
    // being false for everything in a window that is not shown.
    QVERIFY(banner.isHidden());

    state.checkOnce();
    QVERIFY(banner.isHidden()); // still checking
    source->checkGate.open();
    QVERIFY(!banner.isHidden());

    const auto nothing = std::make_shared<FakeAppUpdateSource>();
    // Without a version the check ends with nothing to offer, and the banner must stay hidden even
    // after the gate opens.
    nothing->offeredVersion.reset();
    AppUpdateState unchanged(nothing);
    AppUpdateBanner empty(unchanged, &window);
    unchanged.checkOnce();
    nothing->checkGate.open();
    QVERIFY(empty.isHidden());
}

void AppUpdateBannerTest::showsTheOfferWithItsStyleClasses() {
    OfferedBanner offered;
    QVERIFY(!offered.banner.isHidden());
    // Style sheet rules can select on the `class` property, so a changed word here would cost the
    // banner its styling without any error.
    QCOMPARE(offered.banner.property("class").toString(), QStringLiteral("banner banner-info"));
    QCOMPARE(offered.banner.findChild<QLabel*>(QStringLiteral("appUpdateText"))->property("class").toString(),
             QStringLiteral("banner-text"));
    QCOMPARE(offered.close()->property("class").toString(), QStringLiteral("banner-close"));
    QCOMPARE(offered.action()->parentWidget()->property("class").toString(),
             QStringLiteral("banner-actions"));
    QCOMPARE(offered.action()->property("class").toString(), QStringLiteral("banner-action"));
    // Both buttons must have the same parent for the comparison of layout positions below to mean
    // anything.
    QCOMPARE(offered.close()->parentWidget(), offered.action()->parentWidget());
    QCOMPARE(offered.close()->text(), QStringLiteral("×"));
    // The button shows only a cross, so assistive tools need a word for it.
    QCOMPARE(offered.close()->accessibleName(), QStringLiteral("Dismiss"));
    // The close button comes after the action button.
    QVERIFY(offered.action()->parentWidget()->layout()->indexOf(offered.action()) <
            offered.action()->parentWidget()->layout()->indexOf(offered.close()));
}

void AppUpdateBannerTest::eachStateShowsItsTextAndButton_data() {
    QTest::addColumn<InstallState>("installState");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("enabled");
    // The text changes only on failure and the button only during an installation. After a failure
    // the button is enabled again under its first label, which makes it the way to retry.
    QTest::newRow("offered") << InstallState::Idle
                             << QStringLiteral("Version 1.1.0 of this app is available.")
                             << QStringLiteral("Install and restart") << true;
    QTest::newRow("installing") << InstallState::Installing
                                << QStringLiteral("Version 1.1.0 of this app is available.")
                                << QStringLiteral("Installing…") << false;
    QTest::newRow("failed") << InstallState::Failed << QStringLiteral("The update could not be installed.")
                            << QStringLiteral("Install and restart") << true;
}

void AppUpdateBannerTest::eachStateShowsItsTextAndButton() {
    QFETCH(InstallState, installState);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(bool, enabled);
    OfferedBanner offered;
    offered.bringTo(installState);

    QCOMPARE(offered.state.state(), installState);
    QVERIFY(!offered.banner.isHidden());
    QCOMPARE(offered.text(), text);
    QCOMPARE(offered.action()->text(), button);
    QCOMPARE(offered.action()->isEnabled(), enabled);
    // Closing stays possible in all three states, even while an installation runs.
    QVERIFY(offered.close()->isEnabled());
}

void AppUpdateBannerTest::pressingInstallTwiceStartsOneInstallation() {
    OfferedBanner offered;
    QTest::mouseClick(offered.action(), Qt::LeftButton);
    // The first click has already disabled the button, so this one goes nowhere. The count of 1
    // would become 2 if the button were disabled later, say on the next event loop turn.
    QTest::mouseClick(offered.action(), Qt::LeftButton);
    QCOMPARE(*offered.source->installs, 1);
    QCOMPARE(offered.state.state(), InstallState::Installing);
}

void AppUpdateBannerTest::pressingAgainAfterAFailureRetries() {
    OfferedBanner offered;
    offered.bringTo(InstallState::Failed);
    QCOMPARE(offered.text(), QStringLiteral("The update could not be installed."));

    QTest::mouseClick(offered.action(), Qt::LeftButton);
    // One installation from `bringTo()` and one from this click. The button then reads
    // "Installing…", so the retry is still waiting at the gate and has not failed again at once.
    QCOMPARE(*offered.source->installs, 2);
    QCOMPARE(offered.action()->text(), QStringLiteral("Installing…"));
}

void AppUpdateBannerTest::closeDismissesTheOffer_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("the close button") << false;
    QTest::newRow("Escape in the banner") << true;
}

void AppUpdateBannerTest::closeDismissesTheOffer() {
    QFETCH(bool, byEscape);
    OfferedBanner offered;
    // Dismissed at the hardest moment, with the installation still held at its gate. The state
    // must drop to `Idle` straight away and not wait for the installation to end; the gate opens
    // only when `offered` is destroyed.
    offered.bringTo(InstallState::Installing);
    if (byEscape) {
        // Escape reaches the banner from its focused button.
        QTest::keyClick(offered.close(), Qt::Key_Escape);
    } else {
        QTest::mouseClick(offered.close(), Qt::LeftButton);
    }
    QVERIFY(offered.banner.isHidden());
    QVERIFY(!offered.state.pending());
    QCOMPARE(offered.state.state(), InstallState::Idle);
}

void AppUpdateBannerTest::blockingHidesTheBannerAndRestoresItAsItWas_data() {
    QTest::addColumn<InstallState>("installState");
    QTest::newRow("offered") << InstallState::Idle;
    QTest::newRow("installing") << InstallState::Installing;
    QTest::newRow("failed") << InstallState::Failed;
}

void AppUpdateBannerTest::blockingHidesTheBannerAndRestoresItAsItWas() {
    QFETCH(InstallState, installState);
    OfferedBanner offered;
    offered.bringTo(installState);
    // Taken before blocking, so each row is compared with its own earlier look and not with fixed
    // texts.
    const QString text = offered.text();
    const QString button = offered.action()->text();
    const bool enabled = offered.action()->isEnabled();

    offered.banner.setBlocked(true);
    QVERIFY(offered.banner.isHidden());
    QVERIFY(!offered.action()->isEnabled());
    // A press that slips through while blocked installs nothing.
    offered.action()->click();
    // A click on a disabled button does nothing, so the state is also asked directly. It is told
    // that the banner is blocked and must refuse by itself.
    offered.state.install(offered.banner.blocked());
    QCOMPARE(offered.state.state(), installState);
    // `bringTo()` has already started one installation for the installing and failed rows and none
    // for the offered one; blocking must add nothing to that.
    QCOMPARE(*offered.source->installs, installState == InstallState::Idle ? 0 : 1);

    offered.banner.setBlocked(false);
    QVERIFY(!offered.banner.isHidden());
    QCOMPARE(offered.text(), text);
    QCOMPARE(offered.action()->text(), button);
    QCOMPARE(offered.action()->isEnabled(), enabled);
}

void AppUpdateBannerTest::followsTheLanguage() {
    OfferedBanner offered;
    {
        const MessageCatalogue french(MessageCatalogue::french);
        french.install();
        // The language change arrives through the event loop, so the first text is waited for. The
        // next two are not, so the banner has to change all its texts together.
        QTRY_COMPARE(offered.text(), QStringLiteral("La version 1.1.0 de cette application est disponible."));
        QCOMPARE(offered.action()->text(), QStringLiteral("Installer et redémarrer"));
        QCOMPARE(offered.close()->accessibleName(), QStringLiteral("Fermer"));
    }
    // The French catalogue was destroyed with its block, and the banner must return to the English
    // one still installed.
    QTRY_COMPARE(offered.text(), QStringLiteral("Version 1.1.0 of this app is available."));
}

void AppUpdateBannerTest::looksLikeAnInformationBanner_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("dark") << "dark";
    QTest::newRow("light") << "light";
}

void AppUpdateBannerTest::looksLikeAnInformationBanner() {
    QFETCH(QString, theme);
    applyTheme(*qApp, theme);
    OfferedBanner offered;
    // The window has to paint its own background, because the banner's tint is compared as a blend
    // over it.
    offered.window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&offered.window);
    // Without margins the banner spans the whole window, from its top left corner.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&offered.banner);
    layout->addStretch();
    offered.window.resize(900, 120);
    offered.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&offered.window));

    // Saved beside the test for a look; not checked in.
    const QImage picture = offered.window.grab().toImage();
    QVERIFY(picture.save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR))
                             .filePath(QStringLiteral("app-update-banner-%1.png").arg(theme))));

    const auto colours = ThemePalette::forTheme(theme);
    // Sampled just inside the banner's corner, away from its text and buttons. The picture is of
    // the window, so the point is mapped to window coordinates first.
    const QColor tint = picture.pixelColor(offered.banner.mapTo(&offered.window, QPoint(2, 2)));
    QVERIFY2(near(tint, over(colours.accent, 0.14, colours.background)), qPrintable(tint.name()));
    // The close button sits at the right edge, inside the banner's side margin.
    const QRect close(offered.close()->mapTo(&offered.window, QPoint(0, 0)), offered.close()->size());
    // `QRect::right()` is the last column inside the rectangle, hence the - 1: in a banner 900
    // wide the last column is 899, and the button ends `bannerHorizontal` before it.
    QCOMPARE(close.right(), offered.banner.width() - 1 - metrics::bannerHorizontal);
}

QTEST_MAIN(AppUpdateBannerTest)
#include "AppUpdateBannerTest.moc"
