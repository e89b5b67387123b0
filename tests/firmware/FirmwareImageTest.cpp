/*
 * Pins the .qfw format from both sides: writeFirmwareImage builds images, single header fields are
 * overwritten where a case needs it, and parseFirmwareImage must return the same values or throw
 * an exact message. Several rows carry two faults at once, which fixes the order of the parser's
 * checks: file size, magic, header version, declared payload size, load address. The remaining
 * tests cover reading the header alone, the CRC-32, cutting a payload into chunks for transfer,
 * the writer's own limits and the repeatable generated data the other tests build on.
 */
#include "firmware/FirmwareImage.h"
#include "device/Error.h"
#include "firmware/FirmwareImageWriter.h"

#include <QTest>
#include <QtEndian>

using namespace quorvane;

namespace {

// The fixed security version and build time keep the result dependent on payload and version
// alone. The file is a 256-byte header followed by the payload, so 100 payload bytes give 356.
QByteArray validImage(const QByteArray& payload, const QString& version = QStringLiteral("1.0.1")) {
    return writeFirmwareImage({.version = version, .securityVersion = 1, .buildEpoch = 1785771530}, payload);
}

// Overwrites sizeof(Integer) bytes at the offset in little-endian order. The template argument
// therefore picks the field width: patched<quint16> touches two bytes, patched<quint32> four. The
// array is taken by value, so one image can serve many rows. The offset is not checked; offset
// plus width must stay inside the bytes.
template <typename Integer>
QByteArray patched(QByteArray bytes, qsizetype offset, Integer value) {
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}

// Turns the exception into a value that a data row can hold: the message when parsing throws an
// Error, an empty string when it succeeds.
QString failureOf(const QByteArray& bytes) {
    try {
        parseFirmwareImage(bytes);
    } catch (const Error& error) {
        return error.message();
    }
    return {};
}

} // namespace

class FirmwareImageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validation_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("failure");

        // Every row below starts from this one image with 100 payload bytes, which is where the
        // 100 in the damage messages comes from.
        const auto image = validImage(QByteArray(100, 'x'));
        const QString tooSmall = QStringLiteral("this file is too small to be a Quorvane firmware image");
        const QString notQfw = QStringLiteral("this is not a Quorvane firmware image (.qfw)");
        const QString layout = QStringLiteral("this image was built for a different flash layout");

        QTest::newRow("valid") << image << QString();
        QTest::newRow("empty file") << QByteArray() << tooSmall;
        // One byte short of the 256-byte header, although everything present is correct.
        QTest::newRow("255 bytes of a valid header") << image.first(255) << tooSmall;
        // These bytes fail the magic as well; expecting the size message shows that the length is
        // tested first, before any field is read.
        QTest::newRow("255 bytes of junk") << QByteArray(255, '\xFF') << tooSmall;
        QTest::newRow("other magic") << patched<quint8>(image, 5, 'X') << notQfw;
        // Bytes 6 and 7 belong to the magic comparison: a value other than zero there gives the
        // same message as a wrong letter.
        QTest::newRow("byte 6 not zero") << patched<quint8>(image, 6, 1) << notQfw;
        QTest::newRow("byte 7 not zero") << patched<quint8>(image, 7, 1) << notQfw;
        // Both the first letter and the header version are wrong here. The magic has to win, since
        // a version number read from a foreign file means nothing.
        QTest::newRow("magic before header version")
            << patched<quint16>(patched<quint8>(image, 0, 'q'), firmwareHeader::headerVersionOffset, 2)
            << notQfw;
        QTest::newRow("header version 0")
            << patched<quint16>(image, firmwareHeader::headerVersionOffset, 0)
            << QStringLiteral("this image uses header format 0; this app understands 1");
        // Cutting to 300 bytes leaves 44 of the 100 payload bytes, so the sizes disagree too. The
        // unknown header version is reported first, because the size field's place is only known
        // for a format the app understands.
        QTest::newRow("header version before damage")
            << patched<quint16>(image, firmwareHeader::headerVersionOffset, 2).first(300)
            << QStringLiteral("this image uses header format 2; this app understands 1");
        // The largest value the 16-bit field can hold; a signed read would print -1.
        QTest::newRow("header version 65535 in plain decimal")
            << patched<quint16>(image, firmwareHeader::headerVersionOffset, 65535)
            << QStringLiteral("this image uses header format 65535; this app understands 1");
        // The declared size must match exactly: a payload longer than declared is damage, not
        // padding to be ignored. The next row reaches the same mismatch from the other side, by
        // adding a byte to the file.
        QTest::newRow("declares 99, carries 100")
            << patched<quint32>(image, firmwareHeader::imageSizeOffset, 99)
            << QStringLiteral("the file is damaged: its header declares 99 bytes but it carries 100");
        QTest::newRow("extra bytes after the payload")
            << image + QByteArray(1, '\0')
            << QStringLiteral("the file is damaged: its header declares 100 bytes but it carries 101");
        // Above 2147483647, so a signed 32-bit read would turn negative. The number must also
        // appear without thousands separators.
        QTest::newRow("huge declared size without grouping")
            << patched<quint32>(image, firmwareHeader::imageSizeOffset, 4000000000U)
            << QStringLiteral("the file is damaged: its header declares 4000000000 bytes but it carries 100");
        // The header alone, with 100 bytes declared and none carried, plus a foreign load address.
        // The size mismatch comes first, so the layout message is kept for files that are
        // otherwise whole.
        QTest::newRow("damage before flash layout")
            << patched<quint32>(image, firmwareHeader::loadAddrOffset, 0x10000000).first(256)
            << QStringLiteral("the file is damaged: its header declares 100 bytes but it carries 0");
        // The same address with the payload intact, so nothing but the layout is left to complain
        // about.
        QTest::newRow("other load address")
            << patched<quint32>(image, firmwareHeader::loadAddrOffset, 0x10000000) << layout;
    }

    void validation() {
        QFETCH(QByteArray, file);
        QFETCH(QString, failure);
        QCOMPARE(failureOf(file), failure);
    }

    void parsesHeaderFields() {
        const QByteArray payload("program bytes");
        // Values at the edge of their type or with the top bit set, 0xFFFFFFFF and 0xA5, would
        // change if a field were read as signed or too narrow. The two opaque blocks use different
        // seeds, so swapping them would alter the header bytes.
        const auto file = writeFirmwareImage({.version = QStringLiteral("2.3.4-rc1"),
                                              .securityVersion = 0xFFFFFFFFU,
                                              .buildEpoch = 1785771530,
                                              .keyId = 0xA5,
                                              .bytes24To26 = {9, 8, 7},
                                              .opaqueBlockAt48 = generatedOpaqueBlock(1),
                                              .opaqueBlockAt192 = generatedOpaqueBlock(2)},
                                             payload);
        QCOMPARE(file.size(), 256 + payload.size());

        const auto image = parseFirmwareImage(file);
        QCOMPARE(image.version, QStringLiteral("2.3.4-rc1"));
        QCOMPARE(image.securityVersion, 0xFFFFFFFFU);
        QCOMPARE(image.imageSize, quint32(payload.size()));
        QCOMPARE(image.keyId, quint8(0xA5));
        // The epoch counts seconds in UTC: 1785771530 is 20668 whole days and 56330 seconds, and
        // 56330 seconds are 15:38:50.
        QCOMPARE(image.builtAt, QDateTime(QDate(2026, 8, 3), QTime(15, 38, 50), Qt::UTC));
        QCOMPARE(image.payload, payload);
        // The header goes to the indicator whole, opaque blocks included.
        QCOMPARE(QByteArray::fromBase64(image.headerBase64.toLatin1()), file.first(256));
        // 256 bytes make 85 groups of three with one byte left over, hence 86 groups of four
        // characters, 344 in all, the last padded with two equals signs. The text must stay on one
        // line.
        QCOMPARE(image.headerBase64.size(), 344);
        QVERIFY(image.headerBase64.endsWith(QStringLiteral("==")));
        QVERIFY(!image.headerBase64.contains(QLatin1Char('\n')));
    }

    // What an indicator reads of the header "fw begin" carries: the header alone, nothing checked
    // beyond its length and its name.
    void headerFieldsOfTheHeaderAlone() {
        const auto file = validImage(QByteArray(300, 'p'), QStringLiteral("1.2.3"));
        const auto fields = readFirmwareHeaderFields(file.first(256));
        QVERIFY(fields);
        // In order: the version, the security version that validImage fixes at 1, and the declared
        // payload size. That 300 is accepted although no payload byte was passed in.
        QCOMPARE(*fields, (FirmwareHeaderFields{QStringLiteral("1.2.3"), 1, 300}));
        // Another flash layout is the image's own check, not the header's.
        QVERIFY(readFirmwareHeaderFields(patched(file, 16, quint32(0)).first(256)));
        // The length must be exactly 256: the whole file of 556 bytes is refused just as 255 bytes
        // are.
        QVERIFY(!readFirmwareHeaderFields(file));
        QVERIFY(!readFirmwareHeaderFields(file.first(255)));
        // The right length with the wrong opening bytes, so only the magic can refuse it.
        QVERIFY(!readFirmwareHeaderFields(QByteArray(256, 'Q')));
    }

    void buildTimeIsUnsigned() {
        // Read as a signed number this would be -1, one second before 1970; it has to stay the
        // largest unsigned value.
        const auto file = patched<quint32>(validImage({}), firmwareHeader::buildEpochOffset, 0xFFFFFFFFU);
        QCOMPARE(parseFirmwareImage(file).builtAt.toSecsSinceEpoch(), qint64{0xFFFFFFFFU});
        // Checked separately because comparing seconds, or two QDateTime values, says nothing
        // about the time zone they are kept in.
        QCOMPARE(parseFirmwareImage(file).builtAt.timeSpec(), Qt::UTC);
    }

    void emptyPayloadIsValid() {
        const auto image = parseFirmwareImage(validImage({}));
        QCOMPARE(image.imageSize, 0U);
        QVERIFY(image.payload.isEmpty());
        // No payload means no chunks at all, rather than a single empty one.
        QVERIFY(chunkFirmware(image.payload, 1024).isEmpty());
    }

    void versionText_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("version");
        // The explicit length of 13 matters: without it QByteArray would stop at the zero and the
        // garbage behind it would never reach the field.
        QTest::newRow("ends at the first zero")
            << QByteArray("1.0.1\0garbage", 13) << QStringLiteral("1.0.1");
        // The field has no room for a terminator here, so the reader must stop at 16 bytes and not
        // run on into the next field.
        QTest::newRow("fills all 16 bytes")
            << QByteArray("1234567890abcdef") << QStringLiteral("1234567890abcdef");
        // The literal is split because "\01" would be read as one octal escape; the four bytes are
        // a zero followed by "1.0".
        QTest::newRow("starts with zero") << QByteArray("\0"
                                                        "1.0",
                                                        4)
                                          << QString();
        QTest::newRow("utf-8") << QByteArray("v\xC3\xA9") << QStringLiteral(u"v\u00e9");
        // A byte that is not valid UTF-8 becomes U+FFFD instead of making the image unreadable.
        // That character takes three bytes in UTF-8, so text read from one bad byte grows when
        // written back.
        QTest::newRow("malformed utf-8") << QByteArray("1\xFF") << QStringLiteral(u"1\uFFFD");
        // Found by the image fuzz target: replacement characters are written back as UTF-8.
        QTest::newRow("malformed utf-8 around a zero")
            << QByteArray("\xFF\xFF\0\0\xFF\xFF", 6) << QStringLiteral(u"\uFFFD\uFFFD");
    }

    // The version read, written back and read again is the same text.
    void versionText() {
        QFETCH(QByteArray, field);
        QFETCH(QString, version);
        auto file = validImage(QByteArray(3, 'p'), QString());
        // Replaces as many bytes as it inserts, so the later fields and the payload stay in place.
        // A row may hold at most 16 bytes; a longer one would spill into whatever follows the
        // version. Shorter rows rely on a zero byte coming after them.
        file.replace(firmwareHeader::versionStrOffset, field.size(), field);
        const auto image = parseFirmwareImage(file);
        QCOMPARE(image.version, version);
        // The text is compared, not the bytes: garbage behind the zero and malformed bytes are not
        // expected to survive the round trip.
        QCOMPARE(parseFirmwareImage(writeFirmwareImage({.version = image.version}, image.payload)).version,
                 version);
    }

    void checksum_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("crc");
        // The published check value of the common CRC-32, the one zlib and Ethernet use; it tells
        // this variant from others of the same width.
        QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926U;
        QTest::newRow("empty") << QByteArray() << 0U;
        QTest::newRow("one byte") << QByteArray("a") << 0xE8B7BE43U;
    }

    void checksum() {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, crc);
        QCOMPARE(crc32(bytes), crc);
    }

    // This payload's checksum starts with a zero digit. Formatted without padding it would come
    // out as 73a5c49, seven characters.
    void crcHexIsZeroFilledLowerCase() {
        const auto chunks = chunkFirmware(QByteArray("chunk52"), 1024);
        QCOMPARE(chunks.size(), 1);
        QCOMPARE(chunks[0].crcHex, QStringLiteral("073a5c49"));
        QCOMPARE(chunks[0].base64, QStringLiteral("Y2h1bms1Mg=="));
    }

    // The offsets are running totals after each chunk, not start positions: 2049 bytes in chunks
    // of 1024 end at 1024, 2048 and 2049, the last chunk holding a single byte.
    void chunking_data() {
        QTest::addColumn<int>("payloadBytes");
        QTest::addColumn<int>("chunkBytes");
        QTest::addColumn<QList<qint64>>("offsets");
        QTest::newRow("exact multiple") << 2048 << 1024 << QList<qint64>{1024, 2048};
        QTest::newRow("one byte over") << 2049 << 1024 << QList<qint64>{1024, 2048, 2049};
        QTest::newRow("shorter than a chunk") << 10 << 1024 << QList<qint64>{10};
        QTest::newRow("empty payload") << 0 << 1024 << QList<qint64>{};
        QTest::newRow("small chunks") << 5 << 2 << QList<qint64>{2, 4, 5};
        // Zero and negative sizes fall back to 1024, since neither could ever advance through the
        // payload; 1500 bytes then split into 1024 and 476.
        QTest::newRow("chunk size 0 means 1024") << 1500 << 0 << QList<qint64>{1024, 1500};
        QTest::newRow("negative chunk size means 1024") << 1500 << -5 << QList<qint64>{1024, 1500};
    }

    void chunking() {
        QFETCH(int, payloadBytes);
        QFETCH(int, chunkBytes);
        QFETCH(QList<qint64>, offsets);

        const auto payload = generatedFirmwarePayload(payloadBytes, 7);
        const auto chunks = chunkFirmware(payload, chunkBytes);
        QList<qint64> offsetsAfter;
        QByteArray joined;
        for (const auto& chunk : chunks) {
            offsetsAfter.append(chunk.offsetAfter);
            const auto piece = QByteArray::fromBase64(chunk.base64.toLatin1());
            // The checksum covers the decoded bytes, not the Base64 text that carries them.
            QCOMPARE(chunk.crcHex, QStringLiteral("%1").arg(crc32(piece), 8, 16, QLatin1Char('0')));
            QCOMPARE(chunk.crcHex.size(), 8);
            // Appended before the next comparison, because offsetAfter counts the current chunk as
            // well.
            joined += piece;
            QCOMPARE(qint64(joined.size()), chunk.offsetAfter);
        }
        QCOMPARE(offsetsAfter, offsets);
        // Equal offsets alone would not notice chunks with the wrong content; joining them proves
        // that no byte is lost, repeated or moved.
        QCOMPARE(joined, payload);
    }

    void writerRefusesFieldsThatDoNotFit_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("failure");
        QTest::newRow("version of 17 bytes") << QStringLiteral("12345678901234567") << QByteArray()
                                             << QStringLiteral("the version text takes more than 16 bytes");
        // Only 16 characters, but the accented letter takes two bytes in UTF-8: 15 + 2 = 17. The
        // limit counts encoded bytes.
        QTest::newRow("version of 17 bytes of UTF-8")
            << QStringLiteral(u"123456789012345\u00e9") << QByteArray()
            << QStringLiteral("the version text takes more than 16 bytes");
        // One byte too many: the block at 192 has 64 bytes before the header ends at 256.
        QTest::newRow("block of 65 bytes") << QStringLiteral("1") << QByteArray(65, 'b')
                                           << QStringLiteral("an opaque block takes more than 64 bytes");
    }

    void writerRefusesFieldsThatDoNotFit() {
        QFETCH(QString, version);
        QFETCH(QByteArray, block);
        QFETCH(QString, failure);
        try {
            writeFirmwareImage({.version = version, .opaqueBlockAt192 = block}, {});
            QFAIL("written");
        } catch (const Error& error) {
            QCOMPARE(error.message(), failure);
        }
    }

    // Tests elsewhere compare against generated data, so equal seeds must give equal bytes. The
    // length 4099 is 4096 + 3, which catches a generator that rounds to whole words or blocks.
    void generatedBytesFollowTheSeed() {
        QCOMPARE(generatedFirmwarePayload(4099, 3), generatedFirmwarePayload(4099, 3));
        QVERIFY(generatedFirmwarePayload(4099, 3) != generatedFirmwarePayload(4099, 4));
        QCOMPARE(generatedFirmwarePayload(4099, 3).size(), 4099);
        QCOMPARE(generatedOpaqueBlock(9), generatedOpaqueBlock(9));
        QVERIFY(generatedOpaqueBlock(9) != generatedOpaqueBlock(10));
        QCOMPARE(generatedOpaqueBlock(9).size(), 64);
    }
};

QTEST_GUILESS_MAIN(FirmwareImageTest)
#include "FirmwareImageTest.moc"
