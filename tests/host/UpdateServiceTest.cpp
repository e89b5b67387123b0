/*
 * Runs the update service against a local bench that serves a feed and a package, holds a signing
 * key and an installed program, and records restarts. A check reads the feed and yields either an
 * update or nothing. The update it yields is then handed to the installation, which downloads the
 * package, verifies it and replaces the program, while restarting is a separate call. Failing
 * cases change one thing in the feed, the package or the settings and expect the matching error,
 * with the installed program untouched. What the bench serves and the settings are prepared before
 * the service is asked for anything.
 */
#include "UpdateService.h"

#include "TaskOutcome.h"
#include "host/UpdateServiceBench.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::host;
using namespace quorvane::testing;

namespace {

// An upper bound only: the waits run the event loop and end as soon as the task is done.
constexpr int patience = 30000; // ms

const QString packagePath = QString::fromLatin1(UpdateBench::packagePath);
const QString feedPath = QString::fromLatin1(UpdateBench::feedPath);

} // namespace

class UpdateServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offersOnlyANewerVersion_data();
    void offersOnlyANewerVersion();
    void failedChecks_data();
    void failedChecks();
    void installReplacesTheProgramAndRestarts_data();
    void installReplacesTheProgramAndRestarts();
    void failedInstallsLeaveTheProgramAlone_data();
    void failedInstallsLeaveTheProgramAlone();
    void installCanBeRetriedAfterAFailure();
    void refusesAMalformedPublicKey();
    void compiledInSettingsAreUsable();
};

// The running version is 1.0.4, and the rows follow semantic versioning: numbers compare as
// numbers, a pre-release comes before its release, and build metadata doesn't count.
void UpdateServiceTest::offersOnlyANewerVersion_data() {
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("offered");
    QTest::newRow("patch") << "1.0.5" << true;
    QTest::newRow("minor") << "1.1.0" << true;
    QTest::newRow("major pre-release") << "2.0.0-beta.1" << true;
    // Compared as text, "1.0.10" would sort before "1.0.4" and the update would be missed.
    QTest::newRow("ten is after nine") << "1.0.10" << true;
    QTest::newRow("same") << "1.0.4" << false;
    QTest::newRow("same with build metadata") << "1.0.4+build.7" << false;
    // 1.0.4-rc.1 precedes 1.0.4, so offering it would be a step back.
    QTest::newRow("pre-release of the same") << "1.0.4-rc.1" << false;
    QTest::newRow("older") << "1.0.3" << false;
    QTest::newRow("older major") << "0.9.9" << false;
}

void UpdateServiceTest::offersOnlyANewerVersion() {
    QFETCH(QString, published);
    QFETCH(bool, offered);
    UpdateBench bench;
    QVERIFY(bench.ready());
    bench.publish(published);
    UpdateService service(bench.settings(), bench.restartStep());

    const auto outcome = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
    QVERIFY2(outcome->succeeded(), outcome->describe());
    // Finding nothing newer is a success with an empty optional, not a failure, which is why the
    // outcome is checked before its content.
    const std::optional<AvailableUpdate>& update = *outcome->value;
    // QCOMPARE leaves the test on a mismatch, so the optional is known to be filled when the block
    // below reads it.
    QCOMPARE(update.has_value(), offered);
    if (offered) {
        QCOMPARE(update->version, published);
        QCOMPARE(update->currentVersion, QStringLiteral("1.0.4"));
        QCOMPARE(update->notes, std::optional<QString>(QStringLiteral("Faster start.")));
        QCOMPARE(update->date, std::optional<QString>(QStringLiteral("2026-12-01T09:00:00Z")));
        QCOMPARE(update->package.url, bench.server.url(packagePath));
    }
    // A check costs one request for the feed and none for the package, which is fetched only on
    // installation.
    QCOMPARE(bench.server.requestsFor(feedPath), 1);
    QCOMPARE(bench.server.requestsFor(packagePath), 0);
}

void UpdateServiceTest::failedChecks_data() {
    QTest::addColumn<QByteArray>("feed");     // served at the feed's path, unless empty
    QTest::addColumn<QString>("feedAddress"); // "" for the bench's own
    QTest::addColumn<bool>("trustServer");
    QTest::addColumn<qint64>("sizeLimit"); // 0 for the default
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("failure"); // the start of the error's message

    // A well-formed feed with a newer version for linux-x86_64, so the rows that use it fail
    // through the address, the limits or the connection and not through its content.
    const QByteArray good =
        R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":"https://127.0.0.1/p","signature":"dW50cnVzdGVk"}}})";
    // Empty, which keeps the feed address of the bench.
    const QString defaults;
    QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << defaults << true << qint64(0) << false
                              << "malformed update feed";
    QTest::newRow("not an object") << QByteArray("[\"1.1.0\"]") << defaults << true << qint64(0) << false
                                   << "malformed update feed: not an object";
    QTest::newRow("no version") << QByteArray(R"({"platforms":{}})") << defaults << true << qint64(0) << false
                                << "malformed update feed: \"version\" is missing";
    QTest::newRow("version not semantic")
        << QByteArray(R"({"version":"v1.1","platforms":{}})") << defaults << true << qint64(0) << false
        << "malformed update feed: \"v1.1\" is not a version";
    // Without quotes 1.1 is a JSON number; it is refused rather than converted to text.
    QTest::newRow("version a number")
        << QByteArray(R"({"version":1.1,"platforms":{}})") << defaults << true << qint64(0) << false
        << "malformed update feed: \"version\" is not text";
    QTest::newRow("no platforms") << QByteArray(R"({"version":"1.1.0"})") << defaults << true << qint64(0)
                                  << false << "malformed update feed: \"platforms\" is not an object";
    // A newer version without a package for this platform is an error. It isn't reported as "no
    // update".
    QTest::newRow("newer, not for this system")
        << QByteArray(
               R"({"version":"1.1.0","platforms":{"darwin-aarch64":{"url":"https://x/p","signature":"AA=="}}})")
        << defaults << true << qint64(0) << false << "no update package for linux-x86_64";
    QTest::newRow("signature not base64")
        << QByteArray(
               R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":"https://x/p","signature":"%%%"}}})")
        << defaults << true << qint64(0) << false << "malformed update feed: the signature of linux-x86_64";
    // The feed is far longer than 16 bytes, so the limit is passed although the content is good.
    QTest::newRow("feed larger than its limit")
        << good << defaults << true << qint64(16) << false << "download too large";
    // With an empty body the test registers nothing at the feed's path.
    QTest::newRow("no feed there") << QByteArray() << defaults << true << qint64(0) << false
                                   << "download failed";
    QTest::newRow("server never answers")
        << good << defaults << true << qint64(0) << true << "download timed out";
    // The bench still serves the good feed, but the address names another port, so that feed can't
    // rescue the check.
    QTest::newRow("unreachable server")
        << good << QStringLiteral("https://127.0.0.1:%1/downloads/app/latest.json").arg(closedPort()) << true
        << qint64(0) << false << "download failed";
    // The message differs from "download failed", which tells a refusal because of the scheme from
    // a connection that didn't work.
    QTest::newRow("plain HTTP feed address")
        << good << QStringLiteral("http://127.0.0.1/downloads/app/latest.json") << true << qint64(0) << false
        << "refused a download that is not HTTPS";
    // A local file is refused by the same rule, so a feed can't be read from disk.
    QTest::newRow("file address") << good << QStringLiteral("file:///etc/hostname") << true << qint64(0)
                                  << false << "refused a download that is not HTTPS";
    QTest::newRow("untrusted certificate")
        << good << defaults << false << qint64(0) << false << "download failed";
}

void UpdateServiceTest::failedChecks() {
    QFETCH(QByteArray, feed);
    QFETCH(QString, feedAddress);
    QFETCH(bool, trustServer);
    QFETCH(qint64, sizeLimit);
    QFETCH(bool, silent);
    QFETCH(QString, failure);
    UpdateBench bench;
    QVERIFY(bench.ready());
    if (!feed.isEmpty()) {
        bench.server.serve(feedPath, Served{.body = feed, .silent = silent});
    }
    UpdateSettings settings = bench.settings();
    if (!feedAddress.isEmpty()) {
        settings.feedUrl = QUrl(feedAddress);
    }
    // The bench's certificate is vouched for only by the extra certificates; without them the TLS
    // handshake fails.
    if (!trustServer) {
        settings.extraCaCertificates.clear();
    }
    if (sizeLimit > 0) {
        settings.feedSizeLimit = sizeLimit;
    }
    // The server holds back its answer, so a short timeout makes this row end after about 300 ms.
    if (silent) {
        settings.feedTimeout = std::chrono::milliseconds(300);
    }
    UpdateService service(settings, bench.restartStep());

    const auto outcome = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
    // Checked first because the next line dereferences the optional message.
    QVERIFY2(outcome->failure, "the check did not fail");
    // Only the start is compared, as the rest may carry details such as the text of a network
    // error.
    QVERIFY2(outcome->failure->startsWith(failure), qPrintable(*outcome->failure));
}

// Minisign has two signature forms: the prehashed one signs a hash of the file, the legacy one the
// file itself. Both have to be accepted.
void UpdateServiceTest::installReplacesTheProgramAndRestarts_data() {
    QTest::addColumn<bool>("legacySignature");
    QTest::newRow("prehashed signature") << false;
    QTest::newRow("legacy signature") << true;
}

void UpdateServiceTest::installReplacesTheProgramAndRestarts() {
    QFETCH(bool, legacySignature);
    UpdateBench bench;
    QVERIFY(bench.ready());
    bench.publish();
    // Served after publish(), so that the feed carries the signature form of this row.
    bench.server.serve(feedPath,
                       Served{.body = feedDocument(QStringLiteral("1.1.0"), bench.server.url(packagePath),
                                                   bench.key.sign(bench.newBytes, legacySignature))});
    UpdateService service(bench.settings(), bench.restartStep());

    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    QVERIFY2(checked->succeeded() && checked->value->has_value(), checked->describe());
    // The first star opens the outcome's value, the second the optional update; both were found
    // filled just above.
    const auto installed = outcomeOf(service.downloadAndInstall(**checked->value));
    QTRY_VERIFY_WITH_TIMEOUT(installed->done, patience);
    QVERIFY2(installed->succeeded(), installed->describe());

    QCOMPARE(readFile(bench.installedProgram), bench.newBytes);
    // The program is the only entry in its folder, so no partial download or backup stays behind.
    QCOMPARE(bench.installFolderEntries(), QStringList{QFileInfo(bench.installedProgram).fileName()});
    // The replacement is a working program: `false` where `true` was.
    QCOMPARE(QProcess::execute(bench.installedProgram, {}), 1);
    // Installing doesn't restart anything by itself; the caller decides when to call restart().
    QVERIFY(bench.restarts->isEmpty());

    service.restart();
    QCOMPARE(bench.restarts->size(), 1);
    QCOMPARE(bench.restarts->first().program, bench.installedProgram);
    QCOMPARE(bench.restarts->first().arguments,
             (QStringList{QStringLiteral("--mock"), QStringLiteral("--lang=fr")}));
}

// In every row the check succeeds and the fault shows only during the installation. The expected
// messages keep the causes apart, such as a wrong key, wrong content or a changed comment.
void UpdateServiceTest::failedInstallsLeaveTheProgramAlone_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("failure"); // the start of the error's message

    QTest::newRow("bytes altered") << "altered"
                                   << "update signature does not verify";
    QTest::newRow("signed by another key") << "other key"
                                           << "update signed by another key";
    // The key is the right one here, but the signature covers the bytes of the installed program
    // instead of the package.
    QTest::newRow("signature of another file") << "other file"
                                               << "update signature does not verify";
    QTest::newRow("trusted comment changed") << "comment"
                                             << "update trusted comment does not verify";
    QTest::newRow("signature file cut short") << "short signature"
                                              << "malformed update signature";
    QTest::newRow("truncated download") << "truncated"
                                        << "download failed";
    QTest::newRow("package larger than its limit") << "too large"
                                                   << "download too large";
    QTest::newRow("plain HTTP package address") << "http"
                                                << "refused a download that is not HTTPS";
    QTest::newRow("package missing") << "missing"
                                     << "download failed";
}

void UpdateServiceTest::failedInstallsLeaveTheProgramAlone() {
    QFETCH(QString, fault);
    QFETCH(QString, failure);
    UpdateBench bench;
    QVERIFY(bench.ready());
    // Keeps the full package, so the sizes below are taken from it and not from the body that a
    // fault may alter.
    QByteArray served = bench.newBytes;
    QByteArray signature = bench.key.sign(bench.newBytes);
    QUrl packageUrl = bench.server.url(packagePath);
    UpdateSettings settings = bench.settings();
    Served package{.body = served};

    // Flips the lowest bit of the middle byte. The length stays the same, so only the signature
    // can reveal the change.
    if (fault == u"altered") {
        package.body[package.body.size() / 2] = char(package.body[package.body.size() / 2] ^ 0x01);
    } else if (fault == u"other key") {
        // A second key pair, made under another name in the same workspace. Minisign signatures
        // carry a key id, so this is reported as another key and not as a bad signature.
        const MinisignKey other(bench.workspace.path(), QStringLiteral("other"));
        QVERIFY(other.ready());
        signature = other.sign(bench.newBytes);
    } else if (fault == u"other file") {
        signature = bench.key.sign(bench.installedBytes);
    } else if (fault == u"comment") {
        // Changes one letter and keeps the length. The signature over the package still holds;
        // minisign covers the trusted comment with a second signature, and that one fails.
        signature.replace("trusted comment: quorvane test release", "trusted comment: quorvane test releasf");
    } else if (fault == u"short signature") {
        signature = signature.left(signature.indexOf("trusted comment:"));
    } else if (fault == u"truncated") {
        package.cutAfter = served.size() / 2;
    } else if (fault == u"too large") {
        // One byte under the real size, the tightest limit that must still refuse the package.
        settings.packageSizeLimit = served.size() - 1;
    } else if (fault == u"http") {
        // Only the package address in the feed changes. The feed itself still comes over HTTPS, so
        // the check gets through.
        packageUrl.setScheme(QStringLiteral("http"));
    } else if (fault == u"missing") {
        // The package stays at its usual path while the feed points to one where nothing is
        // served.
        packageUrl.setPath(QStringLiteral("/downloads/app/nothing-here"));
    }
    // An empty signature would make the installation fail for a reason other than the one the row
    // is about.
    QVERIFY(!signature.isEmpty());
    // Served only now, so the altered body or the cut chosen above is what the service receives.
    bench.server.serve(packagePath, package);
    bench.server.serve(feedPath,
                       Served{.body = feedDocument(QStringLiteral("1.1.0"), packageUrl, signature)});
    // Taken before the service runs, to show afterwards that a failed installation leaves the mode
    // of the file alone too.
    const auto permissionsBefore = QFileInfo(bench.installedProgram).permissions();
    UpdateService service(settings, bench.restartStep());

    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    // The check has to pass even with a bad signature, because the signature is verified only once
    // the package is there.
    QVERIFY2(checked->succeeded() && checked->value->has_value(), checked->describe());
    const auto installed = outcomeOf(service.downloadAndInstall(**checked->value));
    QTRY_VERIFY_WITH_TIMEOUT(installed->done, patience);

    QVERIFY2(installed->failure, "the installation did not fail");
    QVERIFY2(installed->failure->startsWith(failure), qPrintable(*installed->failure));
    QCOMPARE(readFile(bench.installedProgram), bench.installedBytes);
    QCOMPARE(QFileInfo(bench.installedProgram).permissions(), permissionsBefore);
    QCOMPARE(bench.installFolderEntries(), QStringList{QFileInfo(bench.installedProgram).fileName()});
    QVERIFY(bench.restarts->isEmpty());
}

// One service and one checked update serve both attempts: a failed installation must leave neither
// in a state that blocks the next, and no new check is needed.
void UpdateServiceTest::installCanBeRetriedAfterAFailure() {
    UpdateBench bench;
    QVERIFY(bench.ready());
    bench.publish();
    // The connection ends after 100 bytes, so the first attempt fails during the download.
    bench.server.serve(packagePath, Served{.body = bench.newBytes, .cutAfter = 100});
    UpdateService service(bench.settings(), bench.restartStep());
    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    QVERIFY2(checked->succeeded() && checked->value->has_value(), checked->describe());

    const auto first = outcomeOf(service.downloadAndInstall(**checked->value));
    QTRY_VERIFY_WITH_TIMEOUT(first->done, patience);
    QVERIFY(first->failure);
    QCOMPARE(readFile(bench.installedProgram), bench.installedBytes);

    // Replaces the cut response at the same path with the complete package.
    bench.server.serve(packagePath, Served{.body = bench.newBytes});
    const auto second = outcomeOf(service.downloadAndInstall(**checked->value));
    QTRY_VERIFY_WITH_TIMEOUT(second->done, patience);
    QVERIFY2(second->succeeded(), second->describe());
    QCOMPARE(readFile(bench.installedProgram), bench.newBytes);
    // The failed attempt counts as well, so the second one asked the server again instead of using
    // what the first had received.
    QCOMPARE(bench.server.requestsFor(packagePath), 2);
}

void UpdateServiceTest::refusesAMalformedPublicKey() {
    UpdateBench bench;
    QVERIFY(bench.ready());
    UpdateSettings settings = bench.settings();
    // The outer base64 is valid and the text has the two lines of a minisign key file, but four
    // characters are far too few for a key. The refusal therefore comes from reading the key
    // itself.
    settings.publicKeyBase64 = QByteArray("untrusted comment: nothing\nRWQ=\n").toBase64();
    // The key is read in the constructor, so a bad one shows at once and not at the first
    // installation.
    QVERIFY_THROWS_EXCEPTION(Error, UpdateService(settings, bench.restartStep()));
}

void UpdateServiceTest::compiledInSettingsAreUsable() {
    const UpdateSettings settings = UpdateSettings::compiledIn();
    QCOMPARE(settings.feedUrl.scheme(), QStringLiteral("https"));
    QCOMPARE(settings.feedUrl.path(), QStringLiteral("/downloads/app/latest.json"));
    // The key is kept as base64 of the whole key file, comment line included; 152 characters hold
    // at most 114 bytes.
    QCOMPARE(settings.publicKeyBase64.size(), 152);
    QCOMPARE(settings.currentVersion, QStringLiteral("1.0.4"));
    QCOMPARE(settings.executablePath, QCoreApplication::applicationFilePath());
    // The first argument is the program's own name. It is left out because the path is kept
    // separately.
    QCOMPARE(settings.arguments, QCoreApplication::arguments().mid(1));
    QVERIFY(settings.extraCaCertificates.isEmpty());
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
    QCOMPARE(settings.platformKey, QStringLiteral("linux-x86_64"));
#endif
    // The key decodes to a minisign public key, or the service would refuse it here.
    const UpdateService service(settings, [](const QString&, const QStringList&) {});
}

QTEST_GUILESS_MAIN(UpdateServiceTest)
#include "UpdateServiceTest.moc"
