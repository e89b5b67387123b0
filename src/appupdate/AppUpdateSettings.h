#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>

namespace quorvane {

// How the application updates itself. The program uses `compiledIn()`; tests build their own with
// a loopback feed, their own signing key and their own certificate authority.
struct AppUpdateSettings {
    // HTTPS only; its path is "/downloads/app/latest.json" on the maker's site.
    QUrl feedUrl;
    // The base64 of the minisign public-key file every package must be signed with.
    QByteArray publicKeyBase64;
    // Authorities trusted on top of the system's, in PEM (tests only; empty in the program).
    QByteArray extraAuthoritiesPem;

    // Whole-transfer limits, and how long a transfer may stall before it is given up.
    std::chrono::milliseconds feedTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds packageTimeout{std::chrono::minutes(10)};
    std::chrono::milliseconds stallTimeout{std::chrono::seconds(30)};
    qint64 feedSizeLimit = 1024 * 1024;
    qint64 packageSizeLimit = 512 * 1024 * 1024;
    // How long the new program may take to answer --version before it is judged broken.
    std::chrono::milliseconds versionAnswerTimeout{std::chrono::seconds(20)};

    // Only a newer version than this is offered.
    QString currentVersion;
    // The program that is replaced, and what it is restarted with.
    QString executablePath;
    QStringList arguments;
    // The feed's key for this system, "<os>-<arch>" ("linux-x86_64").
    QString platformKey;

    // The settings built into this program, for the running executable and its arguments.
    static AppUpdateSettings compiledIn();
};

// The feed's platform key of the system this program was built for.
QString currentPlatformKey();

} // namespace quorvane
