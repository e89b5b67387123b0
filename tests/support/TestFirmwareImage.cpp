/*
 * Builds firmware images from their arguments alone, so equal arguments give equal bytes, and
 * turns payloads into text commands. Each piece travels as base64 with the CRC-32 of its raw
 * bytes, not of the base64 text.
 */
#include "TestFirmwareImage.h"

#include <zlib.h>

namespace quorvane::testing {

namespace {

// Lowest byte first on any host: 0x10021000 is stored as 00 10 02 10.
void putLittleEndian32(QByteArray& bytes, int offset, std::uint32_t value) {
    for (int index = 0; index < 4; ++index) {
        bytes[offset + index] = static_cast<char>((value >> (8 * index)) & 0xFF);
    }
}

} // namespace

QByteArray TestFirmwareImage::makeHeader(const QString& version, std::uint32_t securityVersion,
                                         std::uint32_t imageSize) {
    QByteArray header(256, '\0');
    header.replace(0, 8, QByteArray("QUORFW\0\0", 8));
    header[8] = 1; // header format version
    putLittleEndian32(header, 12, imageSize);
    putLittleEndian32(header, 16, 0x10021000);
    putLittleEndian32(header, 20, securityVersion);
    // Cut in bytes after encoding, so the text stays within 32 to 47; shorter text leaves zeros
    // behind it.
    const QByteArray versionText = version.toUtf8().left(16);
    header.replace(32, versionText.size(), versionText);
    return header;
}

TestFirmwareImage TestFirmwareImage::make(const QString& version, std::uint32_t securityVersion,
                                          int payloadSize) {
    QByteArray payload(payloadSize, '\0');
    for (int index = 0; index < payloadSize; ++index) {
        // The division tells blocks of 256 apart: 7 * 256 wraps to 0, so byte 256 would repeat
        // byte 0, but gets 1.
        payload[index] = static_cast<char>((index * 7 + index / 256) & 0xFF);
    }
    return {makeHeader(version, securityVersion, static_cast<std::uint32_t>(payloadSize)), payload};
}

QStringList TestFirmwareImage::dataCommands(int chunkBytes) const {
    QStringList commands;
    // 2500 bytes in chunks of 1024 give 1024, 1024 and 452; an empty payload gives no command.
    // `chunkBytes` must be positive for the loop to advance.
    for (qsizetype offset = 0; offset < payload.size(); offset += chunkBytes) {
        commands << dataCommand(payload.mid(offset, chunkBytes));
    }
    return commands;
}

QString crcHex(const QByteArray& bytes) {
    const auto checksum =
        ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()));
    return QStringLiteral("%1").arg(static_cast<qulonglong>(checksum), 8, 16, QLatin1Char('0'));
}

QString dataCommand(const QByteArray& bytes) {
    return QStringLiteral("fw data %1 %2").arg(QString::fromLatin1(bytes.toBase64()), crcHex(bytes));
}

} // namespace quorvane::testing
