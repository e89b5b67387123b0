/*
 * Takes an update from the feed to the restart: a bench serves the feed and the package, the
 * service checks and installs, the state carries the outcome, and the banner shows it. Each case
 * builds its bench first and then a window over it, because the window takes its settings and
 * restart step from the bench. Restarts are collected in a list, so a case can compare the program
 * and arguments that would be started. Answers arrive through the event loop, so the cases poll
 * for them with one shared time limit.
 */
#include "appupdate/AppUpdateService.h"
#include "appupdate/AppUpdateSourceAdapter.h"
#include "appupdate/AppUpdateState.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/window/AppUpdateBanner.h"

#include "support/AppUpdateServiceBench.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace quorvane;
using namespace quorvane::testing;
using InstallState = AppUpdateState::InstallState;

namespace {

// The longest a single wait may last, not a delay: the QTRY macros go on as soon as their
// condition holds.
constexpr int patience = 30000; // ms

const QString packagePath = QString::fromLatin1(UpdateBench::packagePath);
const QString feedPath = QString::fromLatin1(UpdateBench::feedPath);

// The interface's update offer over the real update service, as the window holds it.
struct Window {
    // The order of these members matters. The banner and the spy both take the state, so it is
    // built before them and destroyed after them. The frame is the banner's parent and also comes
    // first: the banner then goes first and leaves its parent, where the other order would have
    // the frame delete a member.
    AppUpdateState state;
    QWidget frame;
    AppUpdateBanner banner{state, &frame};
    QSignalSpy answered{&state, &AppUpdateState::changed};

    // Takes the settings by value, so a case can change its own copy (another feed address, say)
    // while the bench stays as it was.
    explicit Window(const UpdateBench& bench, AppUpdateSettings settings)
        : state(std::make_shared<AppUpdateSourceAdapter>(
              std::make_shared<AppUpdateService>(std::move(settings), bench.restartStep()))) {}
    explicit Window(const UpdateBench& bench)
        : Window(bench, bench.settings()) {}

    QString text() const { return banner.findChild<QLabel*>(QStringLiteral("appUpdateText"))->text(); }
    QPushButton* action() const { return banner.findChild<QPushButton*>(QStringLiteral("appUpdateInstall")); }
};

} // namespace

class AppUpdateServiceBannerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void aNewerVersionIsOfferedInstalledAndRestarted();
    void nothingIsOffered_data();
    void nothingIsOffered();
    void aFailedInstallShowsTheFailureAndCanBeRetried_data();
    void aFailedInstallShowsTheFailureAndCanBeRetried();

private:
    // A member, so that the installed catalogue outlives each case; the cases compare the English
    // texts.
    std::optional<MessageCatalogue> english_;
};

void AppUpdateServiceBannerTest::initTestCase() {
    english_.emplace(MessageCatalogue::english);
    english_->install();
}

// Runs before every case and data row. Qt Test drops the failOnWarning patterns when a test
// function ends, so setting this once in `initTestCase` would not cover the cases.
void AppUpdateServiceBannerTest::init() {
    // Each expected diagnostic line is announced with ignoreMessage; any other one fails the case.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^app update")));
}

void AppUpdateServiceBannerTest::aNewerVersionIsOfferedInstalledAndRestarted() {
    UpdateBench bench;
    QVERIFY(bench.ready());
    bench.publish(QStringLiteral("1.2.0"));
    Window window(bench);

    window.state.checkOnce();
    QTRY_VERIFY_WITH_TIMEOUT(!window.banner.isHidden(), patience);
    QCOMPARE(window.text(), QStringLiteral("Version 1.2.0 of this app is available."));
    QCOMPARE(window.state.pending()->notes, std::optional<QString>(QStringLiteral("Faster start.")));
    // The offer alone fetches no package; the one request counted at the end comes from the click.
    QCOMPARE(bench.server.requestsFor(packagePath), 0);

    // The second click comes before the first install can finish and must start nothing: one
    // restart and one package request are expected below.
    QTest::mouseClick(window.action(), Qt::LeftButton);
    QTest::mouseClick(window.action(), Qt::LeftButton);
    QCOMPARE(window.action()->text(), QStringLiteral("Installing…"));
    QTRY_COMPARE_WITH_TIMEOUT(bench.restarts->size(), 1, patience);
    QCOMPARE(bench.restarts->first().program, bench.installedProgram);
    QCOMPARE(bench.restarts->first().arguments, bench.settings().arguments);
    QCOMPARE(readFile(bench.installedProgram), bench.newBytes);
    QVERIFY(QFileInfo(bench.installedProgram).isExecutable());
    // The program is alone in its folder, so the install left no temporary or backup file beside
    // it.
    QCOMPARE(bench.installFolderEntries(), QStringList{QFileInfo(bench.installedProgram).fileName()});
    QCOMPARE(bench.server.requestsFor(packagePath), 1);
    // A requested restart does not end the installing state, so the offer does not come back while
    // the program is being replaced.
    QCOMPARE(window.state.state(), InstallState::Installing);
}

void AppUpdateServiceBannerTest::nothingIsOffered_data() {
    QTest::addColumn<QString>("published");   // the feed's version, or the whole feed when not a version
    QTest::addColumn<QString>("feedAddress"); // "" for the bench's own
    QTest::addColumn<QString>("diagnostic");  // the expected line, a regular expression; "" for none

    QTest::newRow("same version") << "1.0.4" << QString() << QString();
    QTest::newRow("older version") << "1.0.0" << QString() << QString();
    // Cut off after the colon, so it is no valid JSON; the leading brace makes the case serve it
    // as the whole feed.
    QTest::newRow("malformed feed") << "{\"version\": " << QString()
                                    << "^app update check failed: malformed update feed: ";
    // The version is newer than the 1.0.4 of the first row, so only the failed download can be
    // what prevents an offer.
    QTest::newRow("unreachable server")
        << "1.2.0" << QStringLiteral("https://127.0.0.1:%1/downloads/app/latest.json").arg(closedPort())
        << "^app update check failed: download failed: ";
    QTest::newRow("plain HTTP package address")
        << R"({"version":"1.2.0","platforms":{"linux-x86_64":{"url":"http://127.0.0.1/p","signature":"dW50cnVzdGVk"}}})"
        << QString() << "^app update check failed: refused a download that is not HTTPS: http://127.0.0.1/p$";
    QTest::newRow("plain HTTP feed address")
        << "1.2.0" << QStringLiteral("http://127.0.0.1/downloads/app/latest.json")
        << "^app update check failed: refused a download that is not HTTPS: http://127.0.0.1/";
}

void AppUpdateServiceBannerTest::nothingIsOffered() {
    QFETCH(QString, published);
    QFETCH(QString, feedAddress);
    QFETCH(QString, diagnostic);
    UpdateBench bench;
    QVERIFY(bench.ready());
    // A leading brace tells a whole feed from a version: "1.0.0" is published by the bench, while
    // "{..." is served byte for byte.
    if (published.startsWith(u'{')) {
        bench.server.serve(feedPath, Served{.body = published.toUtf8()});
    } else {
        bench.publish(published);
    }
    AppUpdateSettings settings = bench.settings();
    if (!feedAddress.isEmpty()) {
        settings.feedUrl = QUrl(feedAddress);
    }
    Window window(bench, settings);
    if (!diagnostic.isEmpty()) {
        // Must come before the check starts. An announced line that never appears fails the case
        // too, so each diagnostic is required and not just tolerated.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(diagnostic));
    }

    window.state.checkOnce();
    // Waits for the state's answer and not for the banner: the banner is hidden from the start, so
    // checking it at once would pass before the feed had been read.
    QTRY_COMPARE_WITH_TIMEOUT(window.answered.count(), 1, patience);
    QVERIFY(!window.state.pending());
    QVERIFY(window.banner.isHidden());
}

void AppUpdateServiceBannerTest::aFailedInstallShowsTheFailureAndCanBeRetried_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("diagnostic");
    QTest::newRow("bytes altered") << "altered"
                                   << "app update install failed: update signature does not verify";
    // The signature itself is valid, but the release it names (1.0.3) is not the one the feed
    // offers (1.1.0), and that mismatch is what refuses it.
    QTest::newRow("older release replayed")
        << "older release"
        << "app update install failed: update signature is not for quorvane-configurator 1.1.0 linux-x86_64 "
           "but for \"quorvane-configurator 1.0.3 linux-x86_64\"";
    QTest::newRow("broken program") << "broken"
                                    << "app update install failed: the new program fails at --version";
}

void AppUpdateServiceBannerTest::aFailedInstallShowsTheFailureAndCanBeRetried() {
    QFETCH(QString, fault);
    QFETCH(QString, diagnostic);
    UpdateBench bench;
    QVERIFY(bench.ready());
    bench.publish();
    if (fault == u"altered") {
        QByteArray altered = bench.newBytes;
        // Flips one bit, so 0x23 would become 0x03, and keeps the length, which leaves the
        // signature to notice the change. Writing detaches the copy, so `bench.newBytes` stays
        // intact for the retry below.
        altered[0] = char(altered[0] ^ 0x20);
        bench.server.serve(packagePath, Served{.body = altered});
    } else {
        // Validly signed, but not what the feed offers, or not working.
        const QByteArray other =
            fault == u"broken" ? QByteArray("#!/bin/sh\nexit 1\n") : programOf(QStringLiteral("1.0.3"));
        // The broken program is signed as 1.1.0, matching the feed, so the install gets as far as
        // running it; the older one is signed as what it is.
        const QString version = fault == u"broken" ? QStringLiteral("1.1.0") : QStringLiteral("1.0.3");
        bench.server.serve(packagePath, Served{.body = other});
        // Replaces the feed published above. It still offers 1.1.0 at the same address, but with
        // the signature of the substituted bytes.
        bench.server.serve(feedPath,
                           Served{.body = feedDocument(QStringLiteral("1.1.0"), bench.server.url(packagePath),
                                                       bench.key.sign(other, releaseComment(version)))});
    }
    Window window(bench);
    window.state.checkOnce();
    QTRY_VERIFY_WITH_TIMEOUT(!window.banner.isHidden(), patience);

    // A plain string is matched whole and literally, unlike the patterns in `nothingIsOffered`, so
    // the quotes and dots need no escaping.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(diagnostic));
    QTest::mouseClick(window.action(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(window.state.state(), InstallState::Failed, patience);
    QCOMPARE(window.text(), QStringLiteral("The update could not be installed."));
    QCOMPARE(window.action()->text(), QStringLiteral("Install and restart"));
    QVERIFY(window.action()->isEnabled());
    // A failed install leaves the old program byte for byte, with nothing extra in its folder or
    // the temporary one, and asks for no restart.
    QCOMPARE(readFile(bench.installedProgram), bench.installedBytes);
    QCOMPARE(bench.installFolderEntries(), QStringList{QFileInfo(bench.installedProgram).fileName()});
    QCOMPARE(bench.temporaryFolderEntries(), QStringList());
    QVERIFY(bench.restarts->isEmpty());

    if (fault != u"altered") {
        // The offer is bound to what was signed for it: a retry fails the same way.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(diagnostic));
        QTest::mouseClick(window.action(), Qt::LeftButton);
        // Checked at once, because the wait below would otherwise accept the Failed state left by
        // the first attempt.
        QCOMPARE(window.state.state(), InstallState::Installing);
        QTRY_COMPARE_WITH_TIMEOUT(window.state.state(), InstallState::Failed, patience);
        QCOMPARE(bench.server.requestsFor(packagePath), 2);
        QCOMPARE(readFile(bench.installedProgram), bench.installedBytes);
        return;
    }
    // Serves the proper package again without a new check. The offer already held has the
    // signature for these bytes, so the retry succeeds, and the second package request shows that
    // it downloaded afresh.
    bench.publish();
    QTest::mouseClick(window.action(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(bench.restarts->size(), 1, patience);
    QCOMPARE(readFile(bench.installedProgram), bench.newBytes);
    QCOMPARE(bench.server.requestsFor(packagePath), 2);
}

QTEST_MAIN(AppUpdateServiceBannerTest)
#include "AppUpdateServiceBannerTest.moc"
