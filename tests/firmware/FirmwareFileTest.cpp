/*
 * Drives readFirmwareFileBytes and readFirmwareFile against real entries in one temporary
 * directory: a good image must come back byte for byte, and an unusable path must throw an Error
 * with an exact message. initTestCase runs before the tests and creates the large file, the pipe
 * and the folder that the rows of refuses name. missing.qfw is never created, so its row meets an
 * absent path.
 */
#include "firmware/FirmwareFile.h"
#include "device/Error.h"
#include "firmware/FirmwareImageWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quorvane;

// The one reader of .qfw files, for the window's "Install from file…" and quorvanectl alike.
class FirmwareFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        // Sparse: the size counts, not the disk it takes.
        QFile large(folder_.filePath(QStringLiteral("large.qfw")));
        // One byte over the limit is the smallest size to refuse, so an off-by-one in the reader's
        // comparison shows up here.
        QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(firmwareFileMaxBytes + 1));
        QVERIFY(::mkfifo(QFile::encodeName(folder_.filePath(QStringLiteral("pipe"))).constData(), 0600) == 0);
        QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("folder")));
    }

    void readsARegularFile() {
        const auto bytes = writeFirmwareImage({.version = QStringLiteral("1.2.0"), .securityVersion = 1},
                                              generatedFirmwarePayload(2048, 4));
        const auto path = folder_.filePath(QStringLiteral("good.qfw"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closing flushes QFile's buffer; without it the reads below could find a short file.
        file.close();
        QCOMPARE(readFirmwareFileBytes(path), bytes);
        QCOMPARE(readFirmwareFile(path).version, QStringLiteral("1.2.0"));
    }

    void refuses_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing.qfw"
                                 << "cannot read the file: No such file or directory";
        QTest::newRow("too large") << "large.qfw"
                                   << "the file is larger than 16 MiB, too large for a firmware image";
        QTest::newRow("a pipe") << "pipe"
                                << "cannot read the file: not a regular file";
        QTest::newRow("a folder") << "folder"
                                  << "cannot read the file: not a regular file";
    }

    // Each refused with its reason and at once: a pipe nobody writes to would block the open.
    void refuses() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const auto path = folder_.filePath(name);
        try {
            readFirmwareFileBytes(path);
            // Reached only when nothing was thrown; without it a path that is wrongly accepted
            // would pass.
            QFAIL("read");
        } catch (const Error& error) {
            QCOMPARE(error.message(), message);
        }
    }

private:
    // Deletes itself and its contents when the test object goes, so the tests clean nothing up.
    QTemporaryDir folder_;
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, or the slots are not
// linked in.
QTEST_GUILESS_MAIN(FirmwareFileTest)
#include "FirmwareFileTest.moc"
