#include "appupdate/AppUpdateService.h"

#include "support/AppUpdateServiceBench.h"
#include "support/TaskOutcome.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <QtTest>

#include <unistd.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

constexpr int patience = 30000; // ms

const QString packagePath = QString::fromLatin1(UpdateBench::packagePath);

// The server's certificate as an authority of the system store while it lives, the way an
// administrator adds one: a file in the local authorities folder and update-ca-certificates. It
// goes again, with the store rebuilt, however the test ends.
class SystemAuthority {
public:
    explicit SystemAuthority(const QSslCertificate& certificate)
        : path_(QStringLiteral("/usr/local/share/ca-certificates/quorvane-test-%1.crt")
                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))) {
        written_ = writeFile(path_, certificate.toPem());
        installed_ = written_ && rebuild();
    }
    ~SystemAuthority() {
        if (written_) {
            QFile::remove(path_);
            rebuild();
        }
    }
    SystemAuthority(const SystemAuthority&) = delete;
    SystemAuthority& operator=(const SystemAuthority&) = delete;

    bool installed() const { return installed_; }

private:
    static bool rebuild() {
        return runTool(QStringLiteral("update-ca-certificates"), {}, QStringLiteral("/"));
    }

    QString path_;
    bool written_ = false;
    bool installed_ = false;
};

} // namespace

// The program trusts what the system trusts, and nothing is added to it. A process of its own: no
// TLS connection is made before the authority is in the store.
class AppUpdateServiceSystemTrustTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anAuthorityOfTheSystemStoreIsTrusted();
};

void AppUpdateServiceSystemTrustTest::anAuthorityOfTheSystemStoreIsTrusted() {
    if (::geteuid() != 0) {
        QSKIP("installing an authority in the system store needs root");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("update-ca-certificates")).isEmpty() ||
        !QFileInfo(QStringLiteral("/usr/local/share/ca-certificates")).isDir()) {
        QSKIP("no system certificate store managed by update-ca-certificates (package ca-certificates)");
    }
    UpdateBench bench;
    QVERIFY(bench.ready());
    bench.publish();
    const SystemAuthority authority(bench.server.certificate());
    QVERIFY(authority.installed());
    AppUpdateSettings settings = bench.settings();
    settings.extraAuthoritiesPem.clear();
    AppUpdateService service(settings, bench.restartStep());

    const auto checked = outcomeOf(service.check());
    QTRY_VERIFY_WITH_TIMEOUT(checked->done, patience);
    QVERIFY2(checked->succeeded(), checked->describe());
    QVERIFY(checked->value->has_value());
    const auto installed = outcomeOf(service.downloadAndInstall(**checked->value));
    QTRY_VERIFY_WITH_TIMEOUT(installed->done, patience);
    QVERIFY2(installed->succeeded(), installed->describe());
    QCOMPARE(readFile(bench.installedProgram), bench.newBytes);
    QCOMPARE(bench.server.requestsFor(packagePath), 1);
}

QTEST_GUILESS_MAIN(AppUpdateServiceSystemTrustTest)
#include "AppUpdateServiceSystemTrustTest.moc"
