#include "SettingsBackups.h"

#include "SettingsFile.h"
#include "device/Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace quorvane {
namespace {

const auto fileSuffix = QStringLiteral(".json");
constexpr qsizetype longestFolderName = 100;

// Sorts as time does: the newest has the greatest name.
QString fileStem(const QDateTime& savedAt) {
    return savedAt.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
}

QStringList backupFiles(const QDir& folder) {
    // Newest first; a name holds its time, so the name order is the time order.
    return folder.entryList({QStringLiteral("*") + fileSuffix}, QDir::Files, QDir::Name | QDir::Reversed);
}

} // namespace

SettingsBackups::SettingsBackups(QString root, int keep)
    : root_(std::move(root))
    , keep_(std::max(1, keep)) {
}

QString SettingsBackups::standardRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backups");
}

QString SettingsBackups::folderOf(const QString& deviceId) const {
    // Letters, digits and "-._~" stay as they are; everything else, "/" included, is %XX.
    auto name = QString::fromLatin1(QUrl::toPercentEncoding(deviceId));
    if (name.isEmpty() || name == u"." || name == u"..") {
        name = QStringLiteral("%") + QString::fromLatin1(deviceId.toUtf8().toHex().toUpper());
    }
    if (name.size() > longestFolderName) {
        // Two long ids that share their start still get two folders.
        const auto digest = QCryptographicHash::hash(deviceId.toUtf8(), QCryptographicHash::Sha256).toHex();
        name = name.left(longestFolderName - 17) + u'~' + QString::fromLatin1(digest.left(16));
    }
    return root_ + u'/' + name;
}

QString SettingsBackups::write(const SettingsRecord& record) const {
    const QDir folder(folderOf(record.device.id));
    if (!folder.mkpath(QStringLiteral("."))) {
        throw Error(QStringLiteral("cannot make the backups folder %1").arg(folder.path()));
    }
    const auto stem = fileStem(record.savedAt);
    auto path = folder.filePath(stem + fileSuffix);
    for (int count = 2; QFileInfo::exists(path); ++count) {
        path = folder.filePath(stem + u'_' + QStringLiteral("%1").arg(count, 3, 10, QLatin1Char('0')) +
                               fileSuffix);
    }
    writeSettingsFile(path, record);
    const auto files = backupFiles(folder);
    for (qsizetype index = keep_; index < files.size(); ++index) {
        QFile::remove(folder.filePath(files[index]));
    }
    return path;
}

QList<SettingsBackup> SettingsBackups::list(const QString& deviceId) const {
    const QDir folder(folderOf(deviceId));
    QList<SettingsBackup> backups;
    for (const auto& name : backupFiles(folder)) {
        const auto path = folder.filePath(name);
        try {
            backups.append({path, readSettingsFile(path)});
        } catch (const Error&) {
            // A damaged backup is not offered; the others still are.
        }
    }
    return backups;
}

} // namespace quorvane
