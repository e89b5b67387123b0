/*
 * Drives AppUpdateState through checking, offering, installing and dismissing an update, with a
 * fake source in place of the real one. The fake holds a check or an installation at a gate, so a
 * case decides when it ends: opening the gate plain lets it succeed, opening it with a text makes
 * it fail with that text. The usual path is checkOnce, open checkGate, install, open installGate,
 * with the offer and the install state compared between the steps. Expected warnings have to be
 * announced before the gate that causes them is opened.
 */
#include "appupdate/AppUpdateState.h"

#include "appupdate/AppUpdateCheck.h"
#include "support/AppUpdateFakeSource.h"
#include "support/TaskOutcome.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;
using InstallState = AppUpdateState::InstallState;

class AppUpdateStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void checksOnceAndOffersTheVersion();
    void nothingIsCheckedWithoutAHost();
    void aFailedCheckOffersNothingAndSaysWhy();
    void aCheckThatFindsNothingOffersNothing();
    void installIsRefusedWhileBlockedOrWithoutOffer();
    void twoQuickInstallsStartOne();
    void aFailedInstallCanBeRetried();
    void dismissWithdrawsTheOfferInEveryState_data();
    void dismissWithdrawsTheOfferInEveryState();
    void resultsAfterTheStateIsGoneAreDropped();
};

// QtTest drops the pattern when a test function ends, so it is set here, where it runs again
// before each case and each data row.
void AppUpdateStateTest::init() {
    // Every diagnostic line a case expects is announced with ignoreMessage; any other is a fault.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^app update")));
}

void AppUpdateStateTest::checksOnceAndOffersTheVersion() {
    const auto source = std::make_shared<FakeAppUpdateSource>();
    AppUpdateState state(source);
    // The spy has to be connected before the check starts, or it could miss the signal that comes
    // with the offer.
    QSignalSpy changed(&state, &AppUpdateState::changed);

    state.checkOnce();
    // This second call comes while the first check still waits at the gate, and must not start
    // another.
    state.checkOnce();
    QVERIFY(!state.pending());
    source->checkGate.open();

    QCOMPARE(source->checks, 1);
    QVERIFY(state.pending());
    QCOMPARE(state.pending()->version, QStringLiteral("1.1.0"));
    QCOMPARE(state.pending()->notes, std::optional<QString>(QStringLiteral("Faster start.")));
    QCOMPARE(state.state(), InstallState::Idle);
    // Only a lower bound is held: the offer has to be announced, but how many signals that takes
    // is left open.
    QVERIFY(changed.count() >= 1);

    // A finished check counts as well: with an offer already present, the source is still asked
    // only once.
    state.checkOnce();
    QCOMPARE(source->checks, 1);
}

void AppUpdateStateTest::nothingIsCheckedWithoutAHost() {
    const auto outcome = outcomeOf(checkAppUpdate(nullptr));
    QTRY_VERIFY(outcome->done);
    QVERIFY(outcome->succeeded());
    // There are two layers here: the task succeeded and has a value, and that value is an empty
    // optional, meaning no update rather than an error.
    QVERIFY(!outcome->value->has_value());

    AppUpdateState state(nullptr);
    state.checkOnce();
    QTRY_VERIFY(!state.pending());
    // The argument false means not blocked, so the lack of an offer is the only reason left to
    // refuse.
    state.install(false);
    QCOMPARE(state.state(), InstallState::Idle);
}

void AppUpdateStateTest::aFailedCheckOffersNothingAndSaysWhy() {
    const auto source = std::make_shared<FakeAppUpdateSource>();
    AppUpdateState state(source);
    state.checkOnce();

    // An announced message that never arrives also fails the case, so this line demands the
    // warning as well as permitting it.
    QTest::ignoreMessage(QtWarningMsg, "app update check failed: download failed: connection refused");
    source->checkGate.open(QStringLiteral("download failed: connection refused"));

    QVERIFY(!state.pending());
    // Failed belongs to installations; a check that fails leaves the state Idle.
    QCOMPARE(state.state(), InstallState::Idle);
}

void AppUpdateStateTest::aCheckThatFindsNothingOffersNothing() {
    const auto source = std::make_shared<FakeAppUpdateSource>();
    // Without a version the check succeeds and finds nothing. No warning is announced here, so one
    // starting with "app update" would fail the case.
    source->offeredVersion.reset();
    AppUpdateState state(source);
    state.checkOnce();
    source->checkGate.open();

    QVERIFY(!state.pending());
    QCOMPARE(state.state(), InstallState::Idle);
}

void AppUpdateStateTest::installIsRefusedWhileBlockedOrWithoutOffer() {
    const auto source = std::make_shared<FakeAppUpdateSource>();
    AppUpdateState state(source);
    state.install(false); // nothing offered yet
    QCOMPARE(state.state(), InstallState::Idle);

    state.checkOnce();
    source->checkGate.open();
    QVERIFY(state.pending());
    // Now there is an offer, so only the blocked flag can be the reason for the refusal.
    state.install(true);
    QCOMPARE(state.state(), InstallState::Idle);
    // The count covers both refused calls: the source itself was never asked, which the Idle state
    // alone would not prove.
    QCOMPARE(*source->installs, 0);
}

void AppUpdateStateTest::twoQuickInstallsStartOne() {
    const auto source = std::make_shared<FakeAppUpdateSource>();
    AppUpdateState state(source);
    state.checkOnce();
    source->checkGate.open();

    state.install(false);
    // The first installation is still held at its gate, so this call meets the state Installing
    // and has to be ignored.
    state.install(false);
    QCOMPARE(state.state(), InstallState::Installing);
    QCOMPARE(*source->installs, 1);

    // A successful installation restarts the program; until then the offer stays as it is.
    source->installGate.open();
    QCOMPARE(state.state(), InstallState::Installing);
    QCOMPARE(*source->installs, 1);
}

void AppUpdateStateTest::aFailedInstallCanBeRetried() {
    const auto source = std::make_shared<FakeAppUpdateSource>();
    AppUpdateState state(source);
    state.checkOnce();
    source->checkGate.open();
    state.install(false);

    QTest::ignoreMessage(QtWarningMsg, "app update install failed: update signature does not verify");
    source->installGate.open(QStringLiteral("update signature does not verify"));
    // The failure may need the event loop to arrive, so this waits for the state instead of
    // reading it once.
    QTRY_COMPARE(state.state(), InstallState::Failed);
    // The offer outlives the failure, which is why the retry below needs no new check.
    QVERIFY(state.pending());

    state.install(true); // still refused while blocked
    QCOMPARE(state.state(), InstallState::Failed);
    state.install(false);
    QCOMPARE(state.state(), InstallState::Installing);
    // One from the first attempt, none from the blocked call, one from the retry: two.
    QCOMPARE(*source->installs, 2);
    source->installGate.open();
}

// The column holds the state the offer is in when it is dismissed; "offered" is Idle because an
// offer alone does not change the state.
void AppUpdateStateTest::dismissWithdrawsTheOfferInEveryState_data() {
    QTest::addColumn<InstallState>("before");
    QTest::newRow("offered") << InstallState::Idle;
    QTest::newRow("installing") << InstallState::Installing;
    QTest::newRow("failed") << InstallState::Failed;
}

void AppUpdateStateTest::dismissWithdrawsTheOfferInEveryState() {
    QFETCH(InstallState, before);
    const auto source = std::make_shared<FakeAppUpdateSource>();
    AppUpdateState state(source);
    state.checkOnce();
    source->checkGate.open();
    // The rows build on each other: "offered" skips both blocks, "installing" runs this one, and
    // "failed" runs this one and then lets the installation fail.
    if (before != InstallState::Idle) {
        state.install(false);
    }
    if (before == InstallState::Failed) {
        QTest::ignoreMessage(QtWarningMsg, "app update install failed: disk full");
        source->installGate.open(QStringLiteral("disk full"));
    }
    // Makes sure the setup reached the row's state; otherwise the checks after dismiss would say
    // nothing about it.
    QCOMPARE(state.state(), before);

    state.dismiss();
    QVERIFY(!state.pending());
    QCOMPARE(state.state(), InstallState::Idle);

    // Dismissing does not stop an installation already under way. Its late failure must not turn
    // Idle into Failed, because the offer it belonged to is gone.
    if (before == InstallState::Installing) {
        // The installation that was running fails later: it is reported, but the offer stays gone.
        QTest::ignoreMessage(QtWarningMsg, "app update install failed: disk full");
        source->installGate.open(QStringLiteral("disk full"));
        QVERIFY(!state.pending());
        QCOMPARE(state.state(), InstallState::Idle);
    }
    // Unblocked, but with the offer withdrawn there is nothing to install, so the state must not
    // move.
    state.install(false);
    QCOMPARE(state.state(), InstallState::Idle);
}

void AppUpdateStateTest::resultsAfterTheStateIsGoneAreDropped() {
    // The source is shared and outlives both states below, so its gates can still be opened after
    // a state is destroyed.
    const auto source = std::make_shared<FakeAppUpdateSource>();
    auto checking = std::make_unique<AppUpdateState>(source);
    checking->checkOnce();
    checking.reset();
    source->checkGate.open(); // the answer has nowhere to go

    auto installing = std::make_unique<AppUpdateState>(source);
    installing->checkOnce();
    // The limit of one check holds per state object, so this new state gets its own check from the
    // same source.
    source->checkGate.open();
    installing->install(false);
    QCOMPARE(installing->state(), InstallState::Installing);
    installing.reset();
    // The failure is still reported; there is no state left to mark failed.
    QTest::ignoreMessage(QtWarningMsg, "app update install failed: disk full");
    source->installGate.open(QStringLiteral("disk full"));
    QCOMPARE(*source->installs, 1);
}

QTEST_GUILESS_MAIN(AppUpdateStateTest)
#include "AppUpdateStateTest.moc"
