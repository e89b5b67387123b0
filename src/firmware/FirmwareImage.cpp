/*
 * Reads the fixed header of a .qfw file into a `FirmwareImage` and cuts the payload into
 * checksummed base64 pieces. `parseFirmwareHeader` makes the checks and fills the header fields;
 * `parseFirmwareImage` adds the payload to its result. `firmwareChunkAt` works out a single piece
 * from its offset alone, so a caller can walk the payload piece by piece or have `chunkFirmware`
 * collect the whole list.
 */
#include "FirmwareImage.h"

#include "device/Error.h"

#include <zlib.h>

namespace quorvane {
namespace {

constexpr int defaultChunkBytes = 1024;

// Byte by byte: the callers have checked the length, and GCC's bounds analysis cannot see that
// through a raw pointer read.
template <typename Integer>
Integer readLittleEndian(QByteArrayView bytes, qsizetype offset) {
    Integer value = 0;
    // Runs from the highest byte down: 00 10 02 10 becomes 0x10, 0x1002, 0x100210 and then
    // 0x10021000. The cast to `uchar` keeps a byte above 0x7F from being sign-extended over the
    // others.
    for (auto index = qsizetype(sizeof(Integer)); index-- > 0;) {
        value = static_cast<Integer>((value << 8) | static_cast<uchar>(bytes[offset + index]));
    }
    return value;
}

QString versionText(QByteArrayView bytes) {
    const auto field = bytes.sliced(firmwareHeader::versionStrOffset, firmwareHeader::versionTextLength);
    // A text that fills all 16 bytes has no zero after it and is taken whole.
    const auto end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.first(end));
}

} // namespace

std::optional<FirmwareHeaderFields> readFirmwareHeaderFields(QByteArrayView header) {
    using namespace firmwareHeader;
    // Compares 6 of the 8 magic bytes, so this is looser than `parseFirmwareHeader`, which also
    // wants the two zeros after them.
    if (header.size() != length || !header.startsWith(QByteArrayView(magic.data(), 6))) {
        return std::nullopt;
    }
    return FirmwareHeaderFields{versionText(header), readLittleEndian<quint32>(header, securityVersionOffset),
                                readLittleEndian<quint32>(header, imageSizeOffset)};
}

FirmwareImage parseFirmwareHeader(QByteArrayView bytes) {
    using namespace firmwareHeader;
    // Comes first because every read below uses a fixed offset inside the header.
    if (bytes.size() < length) {
        throw Error(QStringLiteral("this file is too small to be a Quorvane firmware image"));
    }
    if (bytes.first(magic.size()) != QByteArrayView(magic.data(), magic.size())) {
        throw Error(QStringLiteral("this is not a Quorvane firmware image (.qfw)"));
    }
    const auto headerVersion = readLittleEndian<quint16>(bytes, headerVersionOffset);
    if (headerVersion != supportedVersion) {
        throw Error(QStringLiteral("this image uses header format %1; this app understands %2")
                        .arg(headerVersion)
                        .arg(supportedVersion));
    }
    const auto imageSize = readLittleEndian<quint32>(bytes, imageSizeOffset);
    const qint64 carried = bytes.size() - length;
    // Bytes too many are refused like bytes too few: a file of 1256 bytes must declare exactly
    // 1000.
    if (carried != qint64{imageSize}) {
        throw Error(QStringLiteral("the file is damaged: its header declares %1 bytes but it carries %2")
                        .arg(imageSize)
                        .arg(carried));
    }
    if (readLittleEndian<quint32>(bytes, loadAddrOffset) != requiredLoadAddress) {
        throw Error(QStringLiteral("this image was built for a different flash layout"));
    }

    FirmwareImage image;
    image.version = versionText(bytes);
    image.securityVersion = readLittleEndian<quint32>(bytes, securityVersionOffset);
    image.imageSize = imageSize;
    image.keyId = static_cast<quint8>(bytes.at(keyIdOffset));
    image.builtAt =
        QDateTime::fromSecsSinceEpoch(readLittleEndian<quint32>(bytes, buildEpochOffset), Qt::UTC);
    image.headerBase64 = QString::fromLatin1(bytes.first(length).toByteArray().toBase64());
    return image;
}

FirmwareImage parseFirmwareImage(QByteArray bytes) {
    auto image = parseFirmwareHeader(bytes);
    // Copies the payload out of `bytes`; a file that is only a header gives an empty one.
    image.payload = bytes.sliced(firmwareHeader::length);
    return image;
}

quint32 crc32(QByteArrayView bytes) {
    // crc32_z takes the whole length at once, where crc32 would cut it to 32 bits.
    return static_cast<quint32>(
        ::crc32_z(0UL, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<z_size_t>(bytes.size())));
}

QList<FirmwareChunk> chunkFirmware(QByteArray payload, int chunkBytes) {
    QList<FirmwareChunk> chunks;
    // Each piece holds at least one byte, so the offset always advances: 2500 bytes at 1024 give
    // pieces ending at 1024, 2048 and 2500.
    for (qint64 offset = 0; offset < payload.size(); offset = chunks.constLast().offsetAfter) {
        chunks.append(firmwareChunkAt(payload, offset, chunkBytes));
    }
    return chunks;
}

FirmwareChunk firmwareChunkAt(QByteArrayView payload, qint64 offset, int chunkBytes) {
    const qsizetype step = chunkBytes < 1 ? defaultChunkBytes : chunkBytes;
    const auto piece = payload.sliced(offset, std::min(step, payload.size() - offset));
    return FirmwareChunk{
        .base64 = QString::fromLatin1(piece.toByteArray().toBase64()),
        .crcHex = QStringLiteral("%1").arg(crc32(piece), 8, 16, QLatin1Char('0')),
        .offsetAfter = offset + piece.size(),
    };
}

} // namespace quorvane
