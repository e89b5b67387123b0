#pragma once

#include "SettingsRecord.h"

#include <QList>
#include <QString>

namespace quorvane {

// One backup on disk, as a restore list shows it.
struct SettingsBackup {
    QString path;
    SettingsRecord record;
};

// The automatic backups of every indicator: one folder per indicator under `root`, one settings
// file per backup, the newest `keep` of each indicator kept.
class SettingsBackups {
public:
    static constexpr int defaultKeep = 20;

    explicit SettingsBackups(QString root, int keep = defaultKeep);

    // The user's backups folder (the application's data folder, "backups").
    static QString standardRoot();

    // Writes the record into its indicator's folder and drops the oldest beyond `keep`; returns the
    // new file's path. Throws Error when the file cannot be written.
    QString write(const SettingsRecord& record) const;
    // The indicator's backups, newest first. Files that cannot be read are left out.
    QList<SettingsBackup> list(const QString& deviceId) const;
    // The folder of an indicator's backups. The id comes from the device, so it is encoded into
    // one plain folder name that cannot climb out of `root`.
    QString folderOf(const QString& deviceId) const;

private:
    QString root_;
    int keep_;
};

} // namespace quorvane
