#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorvane::testing {

// A firmware image made up in a test: the 256-byte header with the fields an indicator reads
// ("QUORFW\0\0", payload size at 12, security version at 20, version text at 32) and a payload
// of recognisable bytes.
struct TestFirmwareImage {
    QByteArray header;
    QByteArray payload;

    static TestFirmwareImage make(const QString& version, std::uint32_t securityVersion, int payloadSize);
    // A header alone, declaring whatever size it is given.
    static QByteArray makeHeader(const QString& version, std::uint32_t securityVersion,
                                 std::uint32_t imageSize);

    QString headerBase64() const { return QString::fromLatin1(header.toBase64()); }
    QString beginCommand() const { return QStringLiteral("fw begin ") + headerBase64(); }
    // One "fw data <base64> <crc32 hex>" per piece of at most `chunkBytes`, in order.
    QStringList dataCommands(int chunkBytes = 1024) const;
};

// The "fw data" command that carries `bytes` with its true checksum.
QString dataCommand(const QByteArray& bytes);
// The CRC-32 of `bytes` as eight lower-case hexadecimal digits.
QString crcHex(const QByteArray& bytes);

} // namespace quorvane::testing
