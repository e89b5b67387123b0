/*
 * Checks the firmware image built into the program and the loader that hands it out. The first
 * test pins the shipped image down to its size, version, header bytes and division into chunks, so
 * replacing the image means updating these numbers. The others give the loader a path in a
 * temporary folder and change the file between calls. They show that one read serves all callers,
 * and that its result, image or none, is kept for the life of the loader. The loadFinished signal
 * counts the reads.
 */
#include "firmware/BundledFirmware.h"
#include "firmware/FirmwareImageWriter.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvane;

namespace {

// A failed check in here returns from this helper only; the calling test is marked as failed but
// runs on. The file is flushed and closed when the function returns, so the loader can read it at
// once.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class BundledFirmwareTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builtInImageIsTheShippedOne() {
        // A header of 256 bytes followed by the payload, 193316 bytes in all.
        QCOMPARE(QFile(bundledFirmwarePath()).size(), 256 + 193060);
        const QResource resource(bundledFirmwarePath());
        // Compressed resource data would have to be unpacked into a copy first, and the pointer
        // comparison below could not hold.
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);

        BundledFirmware bundled;
        const auto image = QCoro::waitFor(bundled.load());
        QVERIFY(image);
        QCOMPARE(image->version, QStringLiteral("1.0.1"));
        QCOMPARE(image->securityVersion, 1U);
        QCOMPARE(image->imageSize, 193060U);
        QCOMPARE(image->payload.size(), 193060);
        // Read where it lies in the program, not copied.
        QCOMPARE(static_cast<const void*>(image->payload.constData()),
                 static_cast<const void*>(resource.data() + 256));
        QCOMPARE(image->keyId, quint8(0));
        QCOMPARE(image->builtAt, QDateTime(QDate(2026, 8, 3), QTime(15, 38, 50), Qt::UTC));
        // 256 bytes are 85 groups of three and one byte over. That makes 86 groups of four
        // characters, 344 in all, with the last one padded by "==".
        QCOMPARE(image->headerBase64.size(), 344);
        QVERIFY(image->headerBase64.endsWith(QStringLiteral("==")));

        const auto header = QByteArray::fromBase64(image->headerBase64.toLatin1());
        QCOMPARE(header.mid(10, 2), QByteArray(2, '\0'));
        // The length is passed explicitly because the bytes contain a NUL, at which a plain C
        // string would end.
        QCOMPARE(header.mid(24, 3), QByteArray("\x01\x00\x01", 3));
        // The version fills a field of 16 bytes: five characters and eleven NULs.
        QCOMPARE(header.mid(32, 16), QByteArray("1.0.1\0\0\0\0\0\0\0\0\0\0\0", 16));
        QCOMPARE(header.mid(112, 80), QByteArray(80, '\0'));
        // Fewer than 64 NULs in 64 bytes means that the field is not blank. The same holds for the
        // last 64 bytes of the header.
        QVERIFY(header.mid(48, 64).count('\0') < 64);
        QVERIFY(header.mid(192, 64).count('\0') < 64);

        const auto chunks = chunkFirmware(image->payload, 1024);
        // 188 full chunks cover 192512 bytes, and the remaining 548 make the 189th.
        QCOMPARE(chunks.size(), 189);
        qint64 offset = 0;
        for (qsizetype index = 0; index < chunks.size(); ++index) {
            const qint64 expectedBytes = index < 188 ? 1024 : 548;
            // offsetAfter counts from the start of the payload, so the difference from the
            // previous one is the size of this chunk.
            QCOMPARE(chunks[index].offsetAfter - offset, expectedBytes);
            offset = chunks[index].offsetAfter;
        }
        QCOMPARE(offset, 193060);
        // 1024 bytes need 342 groups of four Base64 characters, hence 1368.
        QCOMPARE(chunks.first().base64.size(), 1368);
    }

    void loadsOnceForEveryCaller() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const auto path = folder.filePath(QStringLiteral("image.qfw"));
        writeFile(path, writeFirmwareImage({.version = QStringLiteral("2.0.0")}, QByteArray(10, 'p')));

        BundledFirmware bundled(path);
        QSignalSpy finished(&bundled, &BundledFirmware::loadFinished);
        // The second call comes while the first read is still to run.
        auto first = bundled.load();
        auto second = bundled.load();
        // Neither call has finished a read by itself; the signal can come only once waitFor runs
        // the event loop.
        QCOMPARE(finished.count(), 0);
        const auto firstImage = QCoro::waitFor(std::move(first));
        const auto secondImage = QCoro::waitFor(std::move(second));
        QVERIFY(firstImage);
        QCOMPARE(firstImage->version, QStringLiteral("2.0.0"));
        QVERIFY(secondImage == firstImage);

        // A later call gets the same image without reading again.
        QVERIFY(QFile::remove(path));
        // With the file gone, a second read could not give this image, so the result must have
        // been kept.
        QVERIFY(QCoro::waitFor(bundled.load()) == firstImage);
        QCOMPARE(finished.count(), 1);
    }

    // The damaged row is a valid image short of its last byte. The row of 300 equal bytes is
    // longer than a header, so it isn't turned away just for being too short to hold one.
    void missingOrDamagedGivesNone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("damaged")
            << writeFirmwareImage({.version = QStringLiteral("1.0.1")}, QByteArray(10, 'p')).chopped(1)
            << true;
        QTest::newRow("not an image") << QByteArray(300, 'x') << true;
    }

    void missingOrDamagedGivesNone() {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const auto path = folder.filePath(QStringLiteral("image.qfw"));
        if (exists) {
            writeFile(path, content);
        }

        BundledFirmware bundled(path);
        QSignalSpy finished(&bundled, &BundledFirmware::loadFinished);
        auto first = bundled.load();
        auto second = bundled.load();
        QVERIFY(!QCoro::waitFor(std::move(first)));
        QVERIFY(!QCoro::waitFor(std::move(second)));
        // Even once the file turns valid, the result stays.
        writeFile(path, writeFirmwareImage({.version = QStringLiteral("1.0.1")}, {}));
        QVERIFY(!QCoro::waitFor(bundled.load()));
        // A failed read emits loadFinished too, and just once for the three calls.
        QCOMPARE(finished.count(), 1);
    }
};

QTEST_GUILESS_MAIN(BundledFirmwareTest)
#include "BundledFirmwareTest.moc"
