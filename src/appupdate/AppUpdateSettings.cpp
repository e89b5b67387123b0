/*
 * Gathers what the build fixed and what the running process knows into the settings for the
 * self-update.
 */
#include "AppUpdateSettings.h"

#include "program/ProgramIdentity.h"

#include <QCoreApplication>
#include <QSysInfo>

#ifndef QUORVANE_UPDATE_FEED_URL
#error "QUORVANE_UPDATE_FEED_URL must be defined by the build"
#endif
#ifndef QUORVANE_UPDATE_PUBLIC_KEY
#error "QUORVANE_UPDATE_PUBLIC_KEY must be defined by the build"
#endif

namespace quorvane {

// Joins the running kernel's name to the architecture this program was built for, renaming where
// the feed's spelling differs: "linux" and "arm64" give "linux-aarch64", while "x86_64" stays as
// it is.
QString currentPlatformKey() {
    QString system = QSysInfo::kernelType();
    if (system == u"winnt") {
        system = QStringLiteral("windows");
    }
    QString architecture = QSysInfo::buildCpuArchitecture();
    if (architecture == u"arm64") {
        architecture = QStringLiteral("aarch64");
    } else if (architecture == u"i386") {
        architecture = QStringLiteral("i686");
    }
    return system + u'-' + architecture;
}

// Needs a live QCoreApplication for the path and arguments. Fields not named here keep their
// defaults, and mid(1) drops the program's own name.
AppUpdateSettings AppUpdateSettings::compiledIn() {
    return AppUpdateSettings{
        .feedUrl = QUrl(QStringLiteral(QUORVANE_UPDATE_FEED_URL), QUrl::StrictMode),
        .publicKeyBase64 = QByteArrayLiteral(QUORVANE_UPDATE_PUBLIC_KEY),
        .currentVersion = QString(ProgramIdentity::version),
        .executablePath = QCoreApplication::applicationFilePath(),
        .arguments = QCoreApplication::arguments().mid(1),
        .platformKey = currentPlatformKey(),
    };
}

} // namespace quorvane
