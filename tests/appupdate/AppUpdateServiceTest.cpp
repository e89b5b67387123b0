/*
 * Takes updates from the feed to the restarted program, against a local HTTPS server. The feed and
 * package are served first, then check() gives an update, none or an error, downloadAndInstall()
 * takes the update it gave, and restart() is a separate step. Both operations are asynchronous, so
 * an outcome is read only after its done flag is set. A package has to pass the size limit,
 * signature, signed comment and version answer before the installed program changes. The failure
 * tests compare the start of the message and check that the program and both folders are as they
 * were.
 */
#include "appupdate/AppUpdateService.h"

#include "support/AppUpdateServiceBench.h"
#include "support/TaskOutcome.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// An upper bound, not a delay: the waiting macros go on as soon as their condition holds.
constexpr int patience = 30000; // ms

const QString packagePath = QString::fromLatin1(UpdateBench::packagePath);
const QString feedPath = QString::fromLatin1(UpdateBench::feedPath);

// Publishes 1.1.0, whose package sends `bytes` without announcing a length and then holds the
// connection open until the server ends its stalled answers.
void serveStalledRelease(UpdateBench& bench, qint64 bytes) {
    bench.server.serve(packagePath, Served{.withoutLength = true, .generated = bytes, .keepOpen = true});
    // The signature is over the bench's new program, not over the generated bytes, so this package
    // can never verify, even when it has arrived in full.
    bench.server.serve(feedPath,
                       Served{.body = feedDocument(
                                  QStringLiteral("1.1.0"), bench.server.url(packagePath),
                                  bench.key.sign(bench.newBytes, releaseComment(QStringLiteral("1.1.0"))))});
}

// The children of this process that run the download helper.
QList<pid_t> downloadHelpers() {
    QList<pid_t> found;
    // Entries that are no processes are not filtered out here. Without a stat file that opens they
    // are skipped below, and so is a process that ended after the listing.
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& process : processes) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid ...": the name may hold spaces, so it is cut at its last bracket.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        // With "812 (quorvane-fetch) S 77 ..." the cut skips the bracket and the space after it,
        // which leaves the state S in rest[0] and the parent 77 in rest[1].
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        // Linux keeps at most 15 bytes of a process name; this one has 14 and is compared whole.
        // The state is not looked at, so a helper that has ended but has not yet been waited for
        // still counts.
        if (open >= 0 && close > open && rest.size() > 1 &&
            line.mid(open + 1, close - open - 1) == "quorvane-fetch" && rest[1].toLongLong() == ::getpid()) {
            found.append(pid_t(process.toLongLong()));
        }
    }
    return found;
}

} // namespace

class AppUpdateServiceTest : public QObject {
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
    void thePackageIsStreamedToATemporaryFile();
    void aDownloadHelperThatDiesFailsTheTransfer();
    void memoryStaysFlatWhateverTheServerSends();
    void writeFailuresSayWhy_data();
    void writeFailuresSayWhy();
    void installCanBeRetriedAfterAFailure();
    void refusesAMalformedPublicKey();
    void compiledInSettingsAreUsable();
};

// The bench's program is version 1.0.4, and each row is compared with that.
void AppUpdateServiceTest::offersOnlyANewerVersion_data() {
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("offered");
    QTest::newRow("patch") << "1.0.5" << true;
    QTest::newRow("minor") << "1.1.0" << true;
    QTest::newRow("major pre-release") << "2.0.0-beta.1" << true;
    // As text, 1.0.10 would sort before 1.0.4; only a comparison by number offers it.
    QTest::newRow("ten is after nine") << "1.0.10" << true;
    QTest::newRow("same") << "1.0.4" << false;
    // Build metadata has no rank in semantic versioning, so this equals 1.0.4.
    QTest::newRow("same with build metadata") << "1.0.4+build.7" << false;
    // A pre-release ranks below its release, so 1.0.4-rc.1 is older than 1.0.4, while 2.0.0-beta.1
    // above is still newer.
    QTest::newRow("pre-release of the same") << "1.0.4-rc.1" << false;
    QTest::newRow("older") << "1.0.3" << false;
    QTest::newRow("older major") << "0.9.9" << false;
}

void AppUpdateServiceTest::offersOnlyANewerVersion() {
    QFETCH(QString, published);
    QFETCH(bool, offered);
    UpdateBench bench;
    QVERIFY(bench.ready());
    bench.publish(published);
    AppUpdateService service(bench.settings(), bench.restartStep());

    const auto outcome = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
    // Nothing newer is a success with an empty value, not a failure.
    QVERIFY2(outcome->succeeded(), outcome->describe());
    const std::optional<AvailableUpdate>& update = *outcome->value;
    QCOMPARE(update.has_value(), offered);
    if (offered) {
        QCOMPARE(update->version, published);
        QCOMPARE(update->currentVersion, QStringLiteral("1.0.4"));
        QCOMPARE(update->notes, std::optional<QString>(QStringLiteral("Faster start.")));
        QCOMPARE(update->date, std::optional<QString>(QStringLiteral("2026-12-01T09:00:00Z")));
        QCOMPARE(update->package.url, bench.server.url(packagePath));
    }
    QCOMPARE(bench.server.requestsFor(feedPath), 1);
    // Checking reads the feed alone; the package is not asked for until the installation.
    QCOMPARE(bench.server.requestsFor(packagePath), 0);
}

void AppUpdateServiceTest::failedChecks_data() {
    QTest::addColumn<QByteArray>("feed");     // served at the feed's path, unless empty
    QTest::addColumn<QString>("feedAddress"); // "" for the bench's own
    QTest::addColumn<bool>("trustServer");
    QTest::addColumn<qint64>("sizeLimit"); // 0 for the default
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("failure"); // the start of the error's message

    // A well-formed feed for the rows that must fail on the address, the connection, the time or
    // the size. Its content must play no part in their failure.
    const QByteArray good =
        R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":"https://127.0.0.1/p","signature":"dW50cnVzdGVk"}}})";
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
    // A valid semantic version otherwise: 1.1.0 with a very long pre-release part. Only the length
    // limit can refuse it.
    QTest::newRow("version too long to show")
        << (R"({"version":"1.1.0-)" + QByteArray(200040, 'a') + R"(","platforms":{}})") << defaults << true
        << qint64(0) << false << "malformed update feed: the version is longer than 64 characters";
    QTest::newRow("version a number")
        << QByteArray(R"({"version":1.1,"platforms":{}})") << defaults << true << qint64(0) << false
        << "malformed update feed: \"version\" is not text";
    QTest::newRow("no platforms") << QByteArray(R"({"version":"1.1.0"})") << defaults << true << qint64(0)
                                  << false << "malformed update feed: \"platforms\" is not an object";
    // A newer version without a package for this platform is an error, not the same as having no
    // update.
    QTest::newRow("newer, not for this system")
        << QByteArray(
               R"({"version":"1.1.0","platforms":{"darwin-aarch64":{"url":"https://x/p","signature":"AA=="}}})")
        << defaults << true << qint64(0) << false << "no update package for linux-x86_64";
    // The percent sign is outside the base64 alphabet. The signature's encoding is thus checked
    // with the feed, before anything is installed.
    QTest::newRow("signature not base64")
        << QByteArray(
               R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":"https://x/p","signature":"%%%"}}})")
        << defaults << true << qint64(0) << false << "malformed update feed: the signature of linux-x86_64";
    // Sixteen bytes are fewer than the feed has, so the limit is hit while reading it.
    QTest::newRow("feed larger than its limit")
        << good << defaults << true << qint64(16) << false << "download too large";
    // The empty feed means that nothing is served at the path, so the server is reached but has no
    // such document.
    QTest::newRow("no feed there") << QByteArray() << defaults << true << qint64(0) << false
                                   << "download failed";
    QTest::newRow("server never answers")
        << good << defaults << true << qint64(0) << true << "download timed out";
    QTest::newRow("unreachable server")
        << good << QStringLiteral("https://127.0.0.1:%1/downloads/app/latest.json").arg(closedPort()) << true
        << qint64(0) << false << "download failed";
    QTest::newRow("plain HTTP feed address")
        << good << QStringLiteral("http://127.0.0.1/downloads/app/latest.json") << true << qint64(0) << false
        << "refused a download that is not HTTPS";
    QTest::newRow("file address") << good << QStringLiteral("file:///etc/hostname") << true << qint64(0)
                                  << false << "refused a download that is not HTTPS";
    // The feed itself comes over HTTPS here. The package address inside it is held to the same
    // rule, already at the check.
    QTest::newRow("plain HTTP package address")
        << QByteArray(
               R"({"version":"1.1.0","platforms":{"linux-x86_64":{"url":"http://127.0.0.1/p","signature":"dW50cnVzdGVk"}}})")
        << defaults << true << qint64(0) << false
        << "refused a download that is not HTTPS: http://127.0.0.1/p";
    // The same feed and server as for a good check, but the settings do not carry the authority
    // that vouches for the server.
    QTest::newRow("untrusted certificate")
        << good << defaults << false << qint64(0) << false << "download failed";
}

void AppUpdateServiceTest::failedChecks() {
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
    // A copy of the bench's settings: each condition below changes one of them, and a row that
    // leaves its column at the default keeps the bench's value.
    AppUpdateSettings settings = bench.settings();
    if (!feedAddress.isEmpty()) {
        settings.feedUrl = QUrl(feedAddress);
    }
    if (!trustServer) {
        settings.extraAuthoritiesPem.clear();
    }
    if (sizeLimit > 0) {
        settings.feedSizeLimit = sizeLimit;
    }
    if (silent) {
        // Keeps the row with the silent server short; the other rows keep the bench's time limit.
        settings.feedTimeout = std::chrono::milliseconds(300);
    }
    AppUpdateService service(settings, bench.restartStep());

    const auto outcome = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
    QVERIFY2(outcome->failure, "the check did not fail");
    // Only the start is compared, as the rest may hold details that differ from run to run, such
    // as the port.
    QVERIFY2(outcome->failure->startsWith(failure), qPrintable(*outcome->failure));
}

void AppUpdateServiceTest::installReplacesTheProgramAndRestarts_data() {
    QTest::addColumn<bool>("legacySignature");
    QTest::addColumn<bool>("realProgram"); // the configurator itself as the package
    QTest::newRow("prehashed signature") << false << false;
    QTest::newRow("legacy signature") << true << false;
    QTest::newRow("the configurator itself") << false << true;
}

void AppUpdateServiceTest::installReplacesTheProgramAndRestarts() {
    QFETCH(bool, legacySignature);
    QFETCH(bool, realProgram);
    UpdateBench bench;
    QVERIFY(bench.ready());
    AppUpdateSettings settings = bench.settings();
    QString version = QStringLiteral("1.1.0");
    if (realProgram) {
        // It answers --version with its own version, so it must be offered as that one.
        const QString configurator = qEnvironmentVariable("QUORVANE_CONFIGURATOR");
        if (configurator.isEmpty()) {
            QSKIP("QUORVANE_CONFIGURATOR names no configurator to install (ctest sets it)");
        }
        // The bench's new program becomes the real one, so that the signature and the comparisons
        // below are made with its bytes.
        bench.newBytes = readFile(configurator);
        QVERIFY(!bench.newBytes.isEmpty());
        version = QStringLiteral("1.0.4");
        // The real program answers 1.0.4, which is not newer than the bench's usual 1.0.4. Posing
        // as 1.0.3 makes it an update.
        settings.currentVersion = QStringLiteral("1.0.3");
    }
    bench.server.serve(packagePath, Served{.body = bench.newBytes});
    // The comment is built from the same version as the feed, since an installation needs the two
    // to agree. The last argument picks the older signature form, which must be accepted too.
    bench.server.serve(feedPath,
                       Served{.body = feedDocument(
                                  version, bench.server.url(packagePath),
                                  bench.key.sign(bench.newBytes, releaseComment(version), legacySignature))});
    AppUpdateService service(settings, bench.restartStep());
    // The new program is asked without a window, whatever display this one has.
    const ScopedEnvironment display("QT_QPA_PLATFORM", "xcb");

    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    QVERIFY2(checked->succeeded() && checked->value->has_value(), checked->describe());
    const auto installed = outcomeOf(service.downloadAndInstall(**checked->value));
    QTRY_VERIFY_WITH_TIMEOUT(installed->done, patience);
    QVERIFY2(installed->succeeded(), installed->describe());

    QCOMPARE(readFile(bench.installedProgram), bench.newBytes);
    // The program is the only entry left, so neither a partly written file nor a backup of the old
    // one stays beside it.
    QCOMPARE(bench.installFolderEntries(), QStringList{QFileInfo(bench.installedProgram).fileName()});
    QCOMPARE(bench.temporaryFolderEntries(), QStringList());
    // The replacement is a working program of the new version.
    QProcess replaced;
    replaced.setStandardInputFile(QProcess::nullDevice());
    // This process still has QT_QPA_PLATFORM set to xcb at this point, and a child would inherit
    // that. The test's own run of the program has to choose offscreen itself.
    replaced.setProcessEnvironment([] {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }());
    replaced.start(bench.installedProgram, {QStringLiteral("--version")});
    QVERIFY(replaced.waitForFinished(patience));
    QCOMPARE(replaced.readAllStandardOutput().trimmed(), "Quorvane Configurator " + version.toUtf8());
    // Installing does not restart anything by itself; that waits for the call below.
    QVERIFY(bench.restarts->isEmpty());

    service.restart();
    QCOMPARE(bench.restarts->size(), 1);
    QCOMPARE(bench.restarts->first().program, bench.installedProgram);
    // The new program gets the arguments of the bench's settings, unchanged and in order.
    QCOMPARE(bench.restarts->first().arguments,
             (QStringList{QStringLiteral("--mock"), QStringLiteral("--lang=fr")}));
}

void AppUpdateServiceTest::failedInstallsLeaveTheProgramAlone_data() {
    // Selects a branch in the test by its exact text. A name that matches no branch would leave
    // the release genuine, and the row would fail because the installation succeeds.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("failure"); // the start of the error's message

    // Shared by the rows whose signature is genuine but whose signed comment names something other
    // than the release on offer.
    const QString notForThisRelease =
        QStringLiteral("update signature is not for quorvane-configurator 1.1.0 linux-x86_64");
    QTest::newRow("bytes altered") << "altered"
                                   << "update signature does not verify";
    QTest::newRow("signed by another key") << "other key"
                                           << "update signed by another key";
    QTest::newRow("signature of another file") << "other file"
                                               << "update signature does not verify";
    QTest::newRow("trusted comment changed") << "comment"
                                             << "update trusted comment does not verify";
    QTest::newRow("signature file cut short") << "short signature"
                                              << "malformed update signature";
    QTest::newRow("older release replayed") << "older release" << notForThisRelease;
    QTest::newRow("another platform's package") << "other platform" << notForThisRelease;
    QTest::newRow("comment without the platform") << "no platform" << notForThisRelease;
    QTest::newRow("comment with more after it") << "longer comment" << notForThisRelease;
    QTest::newRow("free-form comment") << "free comment" << notForThisRelease;
    QTest::newRow("program of another version") << "answers another version"
                                                << "the new program is not version 1.1.0";
    QTest::newRow("program failing at --version") << "fails to answer"
                                                  << "the new program fails at --version";
    QTest::newRow("program never answering") << "never answers"
                                             << "the new program does not answer --version";
    QTest::newRow("not a program") << "not a program"
                                   << "the new program does not start";
    QTest::newRow("truncated download") << "truncated"
                                        << "download failed";
    QTest::newRow("package larger than its limit") << "too large"
                                                   << "download too large";
    QTest::newRow("endless package without a length") << "endless"
                                                      << "download too large";
    QTest::newRow("package missing") << "missing"
                                     << "download failed";
}

void AppUpdateServiceTest::failedInstallsLeaveTheProgramAlone() {
    QFETCH(QString, fault);
    QFETCH(QString, failure);
    UpdateBench bench;
    QVERIFY(bench.ready());
    // Bytes, comment, address and settings start as those of a genuine 1.1.0. The branches below
    // spoil them one way at a time, so that each failure has one cause.
    QByteArray served = bench.newBytes;
    QString comment = releaseComment(QStringLiteral("1.1.0"));
    QUrl packageUrl = bench.server.url(packagePath);
    AppUpdateSettings settings = bench.settings();
    // Set only where the signature must not be the bench key's own over the served bytes.
    std::optional<QByteArray> signatureFile;
    Served package;

    if (fault == u"other key") {
        // A real key with a real signature over the right bytes; only the key differs from the one
        // in the settings.
        const MinisignKey other(bench.workspace.path(), QStringLiteral("other"));
        QVERIFY(other.ready());
        signatureFile = other.sign(served, comment);
    } else if (fault == u"other file") {
        // The right key and the right comment, but signed over the old program instead of the one
        // served.
        signatureFile = bench.key.sign(bench.installedBytes, comment);
    } else if (fault == u"older release") {
        // A genuine older release, offered as the newer one.
        served = programOf(QStringLiteral("1.0.3"));
        // Bytes, signature and comment agree with each other on 1.0.3, so the signature verifies.
        // What gives the replay away is that the feed offers 1.1.0 and the signed comment does not
        // say so.
        comment = releaseComment(QStringLiteral("1.0.3"));
    } else if (fault == u"other platform") {
        comment = releaseComment(QStringLiteral("1.1.0"), QStringLiteral("darwin-aarch64"));
    } else if (fault == u"no platform") {
        comment = QStringLiteral("quorvane-configurator 1.1.0");
    } else if (fault == u"longer comment") {
        // The comment is correct up to its last word, so a comparison of the beginning alone would
        // let it through.
        comment += QStringLiteral(" hotfix");
    } else if (fault == u"free comment") {
        comment = QStringLiteral("timestamp:1764579600\tfile:quorvane-configurator\thashed");
    } else if (fault == u"answers another version") {
        // The comment still says 1.1.0 and the signature is made over these bytes. Only running
        // the program shows that it answers 1.0.3.
        served = programOf(QStringLiteral("1.0.3"));
    } else if (fault == u"fails to answer") {
        // Prints exactly the expected line, but ends with 1: the right text does not make up for a
        // failed exit.
        served = "#!/bin/sh\necho 'Quorvane Configurator 1.1.0'\nexit 1\n";
    } else if (fault == u"never answers") {
        // With exec, sleep takes the place of the shell, so stopping the one process leaves no
        // child sleeping on. The short limit below keeps the test from waiting out the ten
        // minutes.
        served = "#!/bin/sh\nexec sleep 600\n";
        settings.versionAnswerTimeout = std::chrono::milliseconds(500);
    } else if (fault == u"not a program") {
        // Plain text with neither an interpreter line nor a program header, so the system cannot
        // start it, though it is signed correctly.
        served = "Quorvane Configurator 1.1.0\n";
    } else if (fault == u"truncated") {
        package.cutAfter = served.size() / 2;
    } else if (fault == u"too large") {
        // One byte less than the package has, the closest a limit can come and still be exceeded.
        settings.packageSizeLimit = served.size() - 1;
    } else if (fault == u"endless") {
        package.withoutLength = true;
        package.generated = 64 * 1024 * 1024;
        // 64 MiB are generated against a limit of 1 MiB. As no length is announced, the excess
        // shows only by counting what arrives.
        settings.packageSizeLimit = 1024 * 1024;
    } else if (fault == u"missing") {
        // The feed stays in place and names an address where nothing is served, so the check
        // succeeds and the download fails.
        packageUrl.setPath(QStringLiteral("/downloads/app/nothing-here"));
    }
    // Signed after the branches above have changed the bytes and the comment, so those faults
    // carry a valid signature and have to be caught by a later test than the signature's.
    QByteArray signature = signatureFile.value_or(bench.key.sign(served, comment));
    package.body = served;
    // These three faults are made after signing, otherwise the signature would cover them. One
    // flipped bit in the middle keeps the length, so only the signature can tell.
    if (fault == u"altered") {
        package.body[package.body.size() / 2] = char(package.body[package.body.size() / 2] ^ 0x01);
    } else if (fault == u"comment") {
        // The bytes and their own signature stay right. The comment has a signature of its own,
        // which no longer fits once 1.1.0 has become 1.1.1.
        signature.replace("trusted comment: quorvane-configurator 1.1.0 linux-x86_64",
                          "trusted comment: quorvane-configurator 1.1.1 linux-x86_64");
    } else if (fault == u"short signature") {
        // Keeps the part before the trusted comment, which leaves the file without the comment and
        // its signature.
        signature = signature.left(signature.indexOf("trusted comment:"));
    }
    QVERIFY(!signature.isEmpty());
    bench.server.serve(packagePath, package);
    bench.server.serve(feedPath,
                       Served{.body = feedDocument(QStringLiteral("1.1.0"), packageUrl, signature)});
    // Taken before the service exists, to be compared after the failure together with the content.
    const auto permissionsBefore = QFileInfo(bench.installedProgram).permissions();
    AppUpdateService service(settings, bench.restartStep());

    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    // The check has to succeed in each row: these faults lie in the package or its signature and
    // come to light only during the installation.
    QVERIFY2(checked->succeeded() && checked->value->has_value(), checked->describe());
    const auto installed = outcomeOf(service.downloadAndInstall(**checked->value));
    QTRY_VERIFY_WITH_TIMEOUT(installed->done, patience);

    QVERIFY2(installed->failure, "the installation did not fail");
    QVERIFY2(installed->failure->startsWith(failure), qPrintable(*installed->failure));
    QCOMPARE(readFile(bench.installedProgram), bench.installedBytes);
    QCOMPARE(QFileInfo(bench.installedProgram).permissions(), permissionsBefore);
    // Nothing may be left beside the program or in the temporary folder, whichever step failed.
    QCOMPARE(bench.installFolderEntries(), QStringList{QFileInfo(bench.installedProgram).fileName()});
    QCOMPARE(bench.temporaryFolderEntries(), QStringList());
    QVERIFY(bench.restarts->isEmpty());
}

// The package goes to a file in the system's temporary folder as it arrives, not into memory.
void AppUpdateServiceTest::thePackageIsStreamedToATemporaryFile() {
    UpdateBench bench;
    QVERIFY(bench.ready());
    // The size doubles as the expected file size below, since the server sends this many bytes and
    // then falls silent.
    constexpr qint64 sent = 3 * 1024 * 1024;
    serveStalledRelease(bench, sent);
    AppUpdateService service(bench.settings(), bench.restartStep());
    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    QVERIFY2(checked->succeeded() && checked->value->has_value(), checked->describe());

    const auto installed = outcomeOf(service.downloadAndInstall(**checked->value));
    // Everything sent so far is on disk while the server still holds the connection open.
    const auto downloadedSoFar = [&bench] {
        // Before the download starts there is no entry, and -1 cannot equal the expected size, so
        // the wait goes on. Two entries would also give -1, which holds the download to a single
        // file.
        const QStringList entries = bench.temporaryFolderEntries();
        return entries.size() == 1
                   ? QFileInfo(QDir(bench.temporaryFolder.path()).filePath(entries.first())).size()
                   : qint64(-1);
    };
    QTRY_COMPARE_WITH_TIMEOUT(downloadedSoFar(), sent, patience);
    // The full size is reached while the operation is still open: the bytes were written as they
    // came and did not wait for the end of the transfer.
    QVERIFY(!installed->done);
    // While the package is arriving, the program's folder is not touched.
    QCOMPARE(bench.installFolderEntries(), QStringList{QFileInfo(bench.installedProgram).fileName()});

    // The body ends with the connection; it is not the signed program.
    bench.server.endStalledAnswers();
    QTRY_VERIFY_WITH_TIMEOUT(installed->done, patience);
    QVERIFY2(installed->failure && installed->failure->startsWith(u"update signature does not verify"),
             installed->describe());
    QCOMPARE(bench.temporaryFolderEntries(), QStringList());
    QCOMPARE(readFile(bench.installedProgram), bench.installedBytes);
}

// The transfer runs in a helper process; if the system ends it halfway, the download fails and
// nothing of it stays.
void AppUpdateServiceTest::aDownloadHelperThatDiesFailsTheTransfer() {
    UpdateBench bench;
    QVERIFY(bench.ready());
    // The stalled answer keeps the helper alive until the test ends it; a package that arrived in
    // full could be done before the signal.
    serveStalledRelease(bench, 1024 * 1024);
    AppUpdateService service(bench.settings(), bench.restartStep());
    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    QVERIFY2(checked->succeeded() && checked->value->has_value(), checked->describe());
    // The check's helper has ended.
    QCOMPARE(downloadHelpers(), QList<pid_t>());

    const auto installed = outcomeOf(service.downloadAndInstall(**checked->value));
    // Expects exactly one helper for the download. The list was empty just before, so this is not
    // the one that fetched the feed.
    QTRY_COMPARE_WITH_TIMEOUT(downloadHelpers().size(), 1, patience);
    // Once the request has reached the server the transfer is under way, so the signal does not
    // hit a helper that is still starting.
    QTRY_VERIFY_WITH_TIMEOUT(bench.server.requestsFor(packagePath) == 1, patience);
    // SIGKILL cannot be caught, so the helper has no chance to report or to tidy up. The message
    // and the removal of the file must come from this side.
    QCOMPARE(::kill(downloadHelpers().constFirst(), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(installed->done, patience);
    QVERIFY2(installed->failure, "the installation did not fail");
    // Ends before the reason the service gives for the stop, which is left open.
    const QString expected = QStringLiteral("download failed: %1: the download helper stopped: ")
                                 .arg(bench.server.url(packagePath).toDisplayString());
    QVERIFY2(installed->failure->startsWith(expected), qPrintable(*installed->failure));
    QCOMPARE(bench.temporaryFolderEntries(), QStringList());
    QCOMPARE(readFile(bench.installedProgram), bench.installedBytes);
    // The server still holds its side of the stalled answer and is told to finish it before the
    // bench goes.
    bench.server.endStalledAnswers();
}

namespace {

// A figure of this process's /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
qint64 statusKiB(QByteArrayView field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Asks for the colon right after the name, so that a field whose name merely begins the
        // same is passed over.
        if (line.startsWith(field) && line.size() > field.size() && line[field.size()] == ':') {
            // From "VmRSS:    5120 kB" the cut leaves "5120 kB" once trimmed, and the first word
            // gives 5120.
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

} // namespace

// A package without a length, far larger than the memory the download may take, within the size
// limit: the peak resident size of the process hardly moves.
void AppUpdateServiceTest::memoryStaysFlatWhateverTheServerSends() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer keeps freed memory in quarantine, so the resident size says nothing here");
#endif
    UpdateBench bench;
    QVERIFY(bench.ready());
    // 192 MiB, six times the growth allowed below, so holding the package in memory would be plain
    // to see.
    constexpr qint64 sent = 192 * 1024 * 1024;
    bench.server.serve(packagePath, Served{.withoutLength = true, .generated = sent});
    // Offers a proper 1.1.0 whose signature belongs to other bytes. The whole stream has to be
    // read before that can be found out.
    bench.server.serve(feedPath,
                       Served{.body = feedDocument(
                                  QStringLiteral("1.1.0"), bench.server.url(packagePath),
                                  bench.key.sign(bench.newBytes, releaseComment(QStringLiteral("1.1.0"))))});
    AppUpdateService service(bench.settings(), bench.restartStep());
    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    QVERIFY2(checked->succeeded() && checked->value->has_value(), checked->describe());

    // Writing 5 resets the peak ("VmHWM") to the present resident size.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // The flush matters: without it the 5 could sit in the file's buffer until closing, and the
    // peak would still include all that came before.
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1 || !clearRefs.flush()) {
        QSKIP("the peak resident size cannot be reset here (/proc/self/clear_refs)");
    }
    // Read after the reset, so that the starting size and the later peak cover the same stretch.
    // Both figures are of this process alone; the memory of the download helper is not in them.
    const qint64 before = statusKiB("VmRSS");
    const auto installed = outcomeOf(service.downloadAndInstall(**checked->value));
    // Given four times the usual limit, 120 seconds, because of the amount to transfer and verify.
    QTRY_VERIFY_WITH_TIMEOUT(installed->done, 4 * patience);
    const qint64 peak = statusKiB("VmHWM");
    QVERIFY(before > 0 && peak > 0);
    // This failure shows that the package was taken in to its end. An early stop would also keep
    // the memory flat and prove nothing.
    QVERIFY2(installed->failure && installed->failure->startsWith(u"update signature does not verify"),
             installed->describe());
    qInfo("peak resident growth while %lld MiB arrived: %lld KiB", sent / (1024 * 1024), peak - before);
    // The figures are in KiB, so 32 * 1024 stands for 32 MiB.
    QVERIFY2(peak - before < 32 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(peak - before)));
}

namespace {

// A tmpfs of `size` KiB mounted over `folder` while it lives; needs root.
class SmallFilesystem {
public:
    SmallFilesystem(const QString& folder, int sizeKiB)
        : folder_(folder.toLocal8Bit()) {
        // For 64 this gives "size=64k,mode=0755".
        const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0755";
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted_) {
            // errno is read straight after the failed mount, before another call can change it.
            reason_ = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    ~SmallFilesystem() {
        // Unmounts only what was mounted here. Detaching works even while a file in it is still
        // open; the filesystem then goes with its last user.
        if (mounted_) {
            ::umount2(folder_.constData(), MNT_DETACH);
        }
    }
    // A copy would unmount the same folder a second time.
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return mounted_; }
    const QString& reason() const { return reason_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
    QString reason_;
};

} // namespace

void AppUpdateServiceTest::writeFailuresSayWhy_data() {
    QTest::addColumn<bool>("programFolderFull"); // else the temporary folder is
    QTest::newRow("the program's folder is full") << true;
    QTest::newRow("the temporary folder is full") << false;
}

void AppUpdateServiceTest::writeFailuresSayWhy() {
    QFETCH(bool, programFolderFull);
    if (::geteuid() != 0) {
        QSKIP("a full disk is simulated with a small tmpfs, which only root may mount");
    }
    QTemporaryDir programFolder; // before the bench, so not in its temporary folder
    UpdateBench bench;
    QVERIFY(bench.ready());
    QVERIFY(programFolder.isValid());
    // Mounted before anything is written to the folder under test. It is declared after the owners
    // of both folders, so it is unmounted before they delete them. Only the chosen folder gets the
    // 64 KiB; the other keeps its normal room, which fixes the step that fails.
    const SmallFilesystem full(programFolderFull ? programFolder.path() : bench.temporaryFolder.path(), 64);
    if (!full.mounted()) {
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + full.reason()));
    }
    AppUpdateSettings settings = bench.settings();
    if (programFolderFull) {
        // Placed in the folder after mounting, so the program lies on the small filesystem itself.
        // It would be hidden underneath if it had been written earlier.
        settings.executablePath = programFolder.filePath(QStringLiteral("quorvane-configurator"));
        QVERIFY(writeFile(settings.executablePath, bench.installedBytes));
        // The program is given its owner's rights to read, write and run explicitly.
        QVERIFY(QFile::setPermissions(settings.executablePath, QFileDevice::ReadOwner |
                                                                   QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner));
    }
    // Larger than the small filesystem.
    bench.newBytes = programOf(QStringLiteral("1.1.0"), 256 * 1024);
    bench.server.serve(packagePath, Served{.body = bench.newBytes});
    // Signed over the enlarged program, so that nothing but the lack of room can stop the
    // installation.
    bench.server.serve(feedPath,
                       Served{.body = feedDocument(
                                  QStringLiteral("1.1.0"), bench.server.url(packagePath),
                                  bench.key.sign(bench.newBytes, releaseComment(QStringLiteral("1.1.0"))))});
    AppUpdateService service(settings, bench.restartStep());
    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    QVERIFY2(checked->succeeded() && checked->value->has_value(), checked->describe());
    const auto installed = outcomeOf(service.downloadAndInstall(**checked->value));
    QTRY_VERIFY_WITH_TIMEOUT(installed->done, patience);

    QVERIFY2(installed->failure, "the installation did not fail");
    // The path in the middle differs between the two rows. The ending is the system's own text for
    // a full disk, which has to reach the user.
    QVERIFY2(installed->failure->startsWith(u"cannot write ") &&
                 installed->failure->endsWith(u": No space left on device"),
             qPrintable(*installed->failure));
    QCOMPARE(readFile(settings.executablePath), bench.installedBytes);
    // Hidden entries are listed too, so a partial file with a leading dot would be noticed.
    QCOMPARE(QDir(QFileInfo(settings.executablePath).path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("quorvane-configurator")});
    QCOMPARE(bench.temporaryFolderEntries(), QStringList());
}

void AppUpdateServiceTest::installCanBeRetriedAfterAFailure() {
    UpdateBench bench;
    QVERIFY(bench.ready());
    bench.publish();
    // Replaces only the package that publish() put there. The feed and its signature stay right,
    // and the connection ends after 20 bytes.
    bench.server.serve(packagePath, Served{.body = bench.newBytes, .cutAfter = 20});
    AppUpdateService service(bench.settings(), bench.restartStep());
    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    QVERIFY2(checked->succeeded() && checked->value->has_value(), checked->describe());

    const auto first = outcomeOf(service.downloadAndInstall(**checked->value));
    QTRY_VERIFY_WITH_TIMEOUT(first->done, patience);
    QVERIFY(first->failure);
    QCOMPARE(readFile(bench.installedProgram), bench.installedBytes);

    bench.server.serve(packagePath, Served{.body = bench.newBytes});
    // Uses the update from the one check again: a failed attempt uses up neither the update nor
    // the service.
    const auto second = outcomeOf(service.downloadAndInstall(**checked->value));
    QTRY_VERIFY_WITH_TIMEOUT(second->done, patience);
    QVERIFY2(second->succeeded(), second->describe());
    QCOMPARE(readFile(bench.installedProgram), bench.newBytes);
    // One request for each attempt. The service does not try again by itself, and the second
    // attempt fetches the package anew instead of building on the first 20 bytes.
    QCOMPARE(bench.server.requestsFor(packagePath), 2);
}

void AppUpdateServiceTest::refusesAMalformedPublicKey() {
    UpdateBench bench;
    QVERIFY(bench.ready());
    AppUpdateSettings settings = bench.settings();
    // The setting holds a whole key file in base64. The outer encoding and the two lines are in
    // order here; the key line is far too short, as RWQ= stands for just two bytes.
    settings.publicKeyBase64 = QByteArray("untrusted comment: nothing\nRWQ=\n").toBase64();
    // The constructor itself throws, so an unusable key shows at once and not at the first update.
    QVERIFY_THROWS_EXCEPTION(Error, AppUpdateService(settings, bench.restartStep()));
}

void AppUpdateServiceTest::compiledInSettingsAreUsable() {
    const AppUpdateSettings settings = AppUpdateSettings::compiledIn();
    QCOMPARE(settings.feedUrl.scheme(), QStringLiteral("https"));
    QCOMPARE(settings.feedUrl.path(), QStringLiteral("/downloads/app/latest.json"));
    QCOMPARE(settings.publicKeyBase64.size(), 152);
    QCOMPARE(settings.currentVersion, QStringLiteral("1.0.4"));
    QCOMPARE(settings.executablePath, QCoreApplication::applicationFilePath());
    // The first argument is the program's own name, which the restart adds by itself through the
    // path, so it is left out.
    QCOMPARE(settings.arguments, QCoreApplication::arguments().mid(1));
    // The built-in settings add no certificate authority of their own; the other tests fill this
    // field for the local server.
    QVERIFY(settings.extraAuthoritiesPem.isEmpty());
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
    QCOMPARE(settings.platformKey, QStringLiteral("linux-x86_64"));
#endif
    // The key decodes to a minisign public key, or the service would refuse it here.
    const AppUpdateService service(settings, [](const QString&, const QStringList&) {});
}

// Runs without a GUI application, so these tests need no display. The replaced program above is a
// process of its own.
QTEST_GUILESS_MAIN(AppUpdateServiceTest)
#include "AppUpdateServiceTest.moc"
