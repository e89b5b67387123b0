/*
 * Checks the store that keeps earlier indicator settings as files, in one folder per device id
 * under a root. Each test writes records through SettingsBackups and reads them back with list(),
 * which gives the newest first, or asks folderOf() where an id's files belong. The tests pin down
 * the limit of twenty per id, the handling of equal times and damaged files, and the mapping from
 * an arbitrary id to a single folder name.
 */
#include "settings/SettingsBackups.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvane;

namespace {

// Records for different seconds differ in their time and, below 32, also in one config value, so a
// comparison tells them apart. The remainder keeps that value within 0 to 31.
SettingsRecord recordAt(int second, QString id = QStringLiteral("E66038B713578C2A")) {
    return SettingsRecord{QDateTime(QDate(2026, 12, 15), QTime(9, 0, 0).addSecs(second), Qt::UTC),
                          {std::move(id), QStringLiteral("0.0.9")},
                          beforeSaveReason(),
                          {60, 70, 80, QStringLiteral("#00FF00"), QStringLiteral("#FF5A00"),
                           QStringLiteral("#FF0000"), QStringLiteral("#FF0000"), second % 32, 36, 0.1}};
}

} // namespace

class SettingsBackupsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsTheNewestTwentyOfEachIndicator() {
        QTemporaryDir root;
        const SettingsBackups backups(root.path());
        for (int second = 0; second < 25; ++second) {
            backups.write(recordAt(second));
        }
        // This record is older than those kept for the first id, so a limit applied across the
        // whole root, not per id, would drop it.
        backups.write(recordAt(3, QStringLiteral("OTHER")));

        const auto kept = backups.list(QStringLiteral("E66038B713578C2A"));
        QCOMPARE(kept.size(), 20);
        QCOMPARE(kept.first().record, recordAt(24));
        // The 25 writes cover seconds 0 to 24; keeping twenty leaves 24 down to 5.
        QCOMPARE(kept.last().record, recordAt(5));
        // Counting files on disk shows that the old backups are deleted, not merely left out of
        // the list.
        QCOMPARE(QDir(backups.folderOf(QStringLiteral("E66038B713578C2A"))).entryList(QDir::Files).size(),
                 20);
        QCOMPARE(backups.list(QStringLiteral("OTHER")).size(), 1);
    }

    void twoBackupsInTheSameMillisecondAreBothKept() {
        QTemporaryDir root;
        const SettingsBackups backups(root.path());
        auto first = recordAt(1);
        auto second = recordAt(1);
        // Time and device id are equal, so the reason is the one difference. A file name built
        // from the time alone would make the second write replace the first.
        second.reason = beforeFirmwareReason(QStringLiteral("1.0.1"));
        backups.write(first);
        backups.write(second);
        const auto kept = backups.list(first.device.id);
        QCOMPARE(kept.size(), 2);
        // The later write is listed first.
        QCOMPARE(kept.first().record, second);
    }

    void aDamagedBackupIsLeftOutOfTheList() {
        QTemporaryDir root;
        const SettingsBackups backups(root.path());
        backups.write(recordAt(1));
        const auto damaged = backups.write(recordAt(2));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Cut off in the middle of a string, as a write that stopped early would leave it.
        file.write("{\"format\": \"quorvane-set");
        file.close();
        const auto kept = backups.list(recordAt(1).device.id);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().record, recordAt(1));
    }

    // The id comes from the device: whatever it says, its backups stay inside the root, one folder
    // of their own.
    void anIndicatorsIdCannotLeaveTheBackupsFolder_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("current") << QStringLiteral(".");
        QTest::newRow("a path") << QStringLiteral("../../etc/cron.d/x");
        QTest::newRow("absolute") << QStringLiteral("/tmp/x");
        QTest::newRow("empty") << QString();
        QTest::newRow("very long") << QString(300, u'A');
        QTest::newRow("not ASCII") << QStringLiteral("Salle-é-12");
    }
    void anIndicatorsIdCannotLeaveTheBackupsFolder() {
        QFETCH(QString, id);
        QTemporaryDir root;
        const auto backupsRoot = QDir(root.path()).filePath(QStringLiteral("backups"));
        const SettingsBackups backups(backupsRoot);
        const auto folder = backups.folderOf(id);
        // Skips the root and its separator, leaving the part made from the id. That part must be
        // one path component, otherwise the id would choose the directory.
        const auto name = folder.mid(backupsRoot.size() + 1);
        QVERIFY2(folder.startsWith(backupsRoot + u'/'), qPrintable(folder));
        QVERIFY2(!name.contains(u'/') && name != u"." && name != u".." && !name.isEmpty(),
                 qPrintable(folder));
        QVERIFY(name.size() <= 100);
        const auto path = backups.write(recordAt(1, id));
        // cleanPath resolves ".." segments first; without it, a path that climbs out of the folder
        // could still begin with the expected prefix.
        QVERIFY2(QDir::cleanPath(path).startsWith(QDir(root.path()).filePath(QStringLiteral("backups/"))),
                 qPrintable(path));
        QCOMPARE(backups.list(id).size(), 1);
        // The id comes back exactly as given, although the folder name may not spell it: for the
        // empty id the name is not empty, and the 300-character id gets at most 100.
        QCOMPARE(backups.list(id).first().record.device.id, id);
    }

    // Both ids are 201 characters long and differ in the last one, so merely cutting them to the
    // permitted length would merge two devices' backups. folderOf() is called without writing
    // anything.
    void longIdsThatShareTheirStartGetTwoFolders() {
        const SettingsBackups backups(QStringLiteral("/backups"));
        QVERIFY(backups.folderOf(QString(200, u'A') + u'1') != backups.folderOf(QString(200, u'A') + u'2'));
    }
};

QTEST_GUILESS_MAIN(SettingsBackupsTest)
#include "SettingsBackupsTest.moc"
