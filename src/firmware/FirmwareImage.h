#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace quorvane {

// A .qfw file is a fixed header followed by the payload. Integers in the header are unsigned
// little-endian; the offsets below are the only header fields the configurator reads.
namespace firmwareHeader {
inline constexpr qsizetype length = 256;
inline constexpr std::array<char, 8> magic = {'Q', 'U', 'O', 'R', 'F', 'W', '\0', '\0'};
inline constexpr quint16 supportedVersion = 1;
inline constexpr quint32 requiredLoadAddress = 0x10021000;
inline constexpr qsizetype versionTextLength = 16;

inline constexpr qsizetype headerVersionOffset = 8;
inline constexpr qsizetype imageSizeOffset = 12;
inline constexpr qsizetype loadAddrOffset = 16;
inline constexpr qsizetype securityVersionOffset = 20;
inline constexpr qsizetype keyIdOffset = 27;
inline constexpr qsizetype buildEpochOffset = 28;
inline constexpr qsizetype versionStrOffset = 32;
} // namespace firmwareHeader

// One valid image. The whole header travels to the indicator unchanged as `headerBase64`.
struct FirmwareImage {
    QString version = {};
    quint32 securityVersion = 0;
    quint32 imageSize = 0;
    quint8 keyId = 0;
    QDateTime builtAt = {};
    QString headerBase64 = {};
    QByteArray payload = {};

    friend bool operator==(const FirmwareImage&, const FirmwareImage&) = default;
};

// One piece of a payload as it goes out in a "fw data" command.
struct FirmwareChunk {
    QString base64 = {};
    // Exactly 8 lower-case hexadecimal digits.
    QString crcHex = {};
    // Payload bytes sent once this piece is accepted.
    qint64 offsetAfter = 0;

    friend bool operator==(const FirmwareChunk&, const FirmwareChunk&) = default;
};

// What an indicator reads of the header that "fw begin" carries.
struct FirmwareHeaderFields {
    QString version = {};
    quint32 securityVersion = 0;
    quint32 imageSize = 0;

    friend bool operator==(const FirmwareHeaderFields&, const FirmwareHeaderFields&) = default;
};

// The fields of `header`, which must be one whole header and nothing more: none when it has
// another length or does not start with "QUORFW". Nothing else is checked, as an indicator leaves
// the rest to the image's own checks.
std::optional<FirmwareHeaderFields> readFirmwareHeaderFields(QByteArrayView header);

// Takes the whole content of a file; throws `Error` with the first check that fails.
FirmwareImage parseFirmwareImage(QByteArray bytes);
// The same checks and fields, but the payload is left empty for the caller, who may keep the
// file's bytes where they lie.
FirmwareImage parseFirmwareHeader(QByteArrayView bytes);

// CRC-32/ISO-HDLC, the checksum of zlib and PNG; the indicator checks each chunk with it.
quint32 crc32(QByteArrayView bytes);

// The payload cut into pieces of `chunkBytes`, only the last one shorter. The indicator may
// report a chunk size of 0, which cannot cut anything, so a size below 1 means 1024.
QList<FirmwareChunk> chunkFirmware(QByteArray payload, int chunkBytes);
// The one piece of that list that starts at `offset`, which must lie inside the payload.
FirmwareChunk firmwareChunkAt(QByteArrayView payload, qint64 offset, int chunkBytes);

} // namespace quorvane
