#pragma once

#include "AppUpdateFeed.h"
#include "AppUpdateSettings.h"
#include "EmbeddedProgram.h"
#include "MinisignVerifier.h"
#include "ProcessRestart.h"
#include "SemanticVersion.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTemporaryFile;

namespace quorvane {

// A newer version that the feed offers for this system.
struct AvailableUpdate {
    QString currentVersion;
    QString version;
    std::optional<QString> date;
    std::optional<QString> notes;
    QJsonObject rawFeed;
    UpdatePackage package;
};

// The application's self-update: reads the signed feed, and downloads, verifies and installs a
// newer executable in place of the running one. The only code that reaches the network.
class AppUpdateService {
public:
    // Throws Error when the settings' public key or current version is malformed.
    AppUpdateService(AppUpdateSettings settings, RestartStep restart);
    AppUpdateService(const AppUpdateService&) = delete;
    AppUpdateService& operator=(const AppUpdateService&) = delete;

    // The newer version the feed names, or none when the feed names this version or an older one.
    // Throws Error when the feed cannot be fetched or read, or names a package that is not HTTPS.
    QCoro::Task<std::optional<AvailableUpdate>> check();

    // Downloads the package to a temporary file, verifies its signature against the compiled-in
    // key and that the signature's trusted comment names this release
    // ("quorvane-configurator <version> <platform>"), writes it beside the executable, checks that
    // it answers --version with the offered version, and only then renames it over the executable.
    // Throws Error on any failure, leaving the executable as it was and no other file beside it.
    QCoro::Task<> downloadAndInstall(AvailableUpdate update);

    // Starts the (new) executable with the arguments this one got.
    void restart() const;

    // Receives a body as it arrives; answers why it cannot take a piece, if it cannot.
    using BodySink = std::function<std::optional<QString>(QByteArrayView piece)>;

private:
    QCoro::Task<> fetch(QUrl url, std::chrono::milliseconds timeout, qint64 sizeLimit, BodySink sink);
    QCoro::Task<> replaceExecutable(QTemporaryFile& package, MinisignVerifier::Prehash prehash,
                                    QString version);
    QCoro::Task<> checkNewProgram(QString program, QString version) const;

    AppUpdateSettings settings_;
    SemanticVersion currentVersion_;
    MinisignVerifier verifier_;
    RestartStep restart_;
    // Makes every transfer, in a process of its own.
    EmbeddedProgram fetchHelper_;
};

} // namespace quorvane
