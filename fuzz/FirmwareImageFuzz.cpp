// The .qfw file: header checks, the record read from it, and the chunks of its payload.
#include "FuzzCheck.h"

#include "device/Error.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareImageWriter.h"

#include <algorithm>

using namespace quorvane;
using fuzz::check;

namespace {

FirmwareImageFields fieldsOf(const FirmwareImage& image) {
    const auto header = QByteArray::fromBase64(image.headerBase64.toLatin1());
    FirmwareImageFields fields;
    fields.version = image.version;
    fields.securityVersion = image.securityVersion;
    fields.buildEpoch = static_cast<quint32>(image.builtAt.toSecsSinceEpoch());
    fields.keyId = image.keyId;
    for (int index = 0; index < 3; ++index) {
        fields.bytes24To26[static_cast<std::size_t>(index)] = static_cast<quint8>(header[24 + index]);
    }
    fields.opaqueBlockAt48 = header.mid(48, firmwareOpaqueBlockLength);
    fields.opaqueBlockAt192 = header.mid(192, firmwareOpaqueBlockLength);
    return fields;
}

// The header the writer makes of the record: the version text in UTF-8, and zero wherever the
// configurator carries nothing.
QByteArray carriedHeader(const FirmwareImage& image) {
    auto header = QByteArray::fromBase64(image.headerBase64.toLatin1());
    auto version = image.version.toUtf8();
    version.resize(16, '\0');
    header.replace(10, 2, QByteArray(2, '\0'));
    header.replace(32, 16, version);
    header.replace(112, 80, QByteArray(80, '\0'));
    return header;
}

void checkChunks(const QByteArray& payload, int chunkBytes) {
    const auto chunks = chunkFirmware(payload, chunkBytes);
    QByteArray joined;
    for (const auto& chunk : chunks) {
        const auto piece = QByteArray::fromBase64(chunk.base64.toLatin1());
        check(!piece.isEmpty(), "no chunk is empty");
        joined += piece;
        check(chunk.offsetAfter == joined.size(), "a chunk's end is the bytes sent so far");
        check(chunk.crcHex == QStringLiteral("%1").arg(crc32(piece), 8, 16, QLatin1Char('0')),
              "a chunk carries its checksum in 8 lower-case digits", chunk.crcHex);
    }
    check(joined == payload, "the chunks make up the payload");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FirmwareImage image;
    try {
        image = parseFirmwareImage(bytes);
    } catch (const Error&) {
        // Most inputs are no image; make them one so that the rest of the header is read too.
        if (size < 256) {
            return 0;
        }
        auto repaired = bytes;
        repaired.replace(0, 8, QByteArray("QUORFW\0\0", 8));
        repaired[8] = 1;
        repaired[9] = 0;
        const auto payloadSize = static_cast<quint32>(size - 256);
        for (int index = 0; index < 4; ++index) {
            repaired[12 + index] = static_cast<char>((payloadSize >> (8 * index)) & 0xFF);
        }
        repaired.replace(16, 4, QByteArray("\x00\x10\x02\x10", 4));
        image = parseFirmwareImage(repaired);
    }
    check(image.headerBase64.size() == 344 && image.headerBase64.endsWith(QStringLiteral("==")),
          "the header travels as 344 base64 characters");
    check(image.payload.size() == qsizetype{image.imageSize}, "the payload has the declared size");

    // parse -> write -> parse gives the same record, when the version text is whole UTF-8 (the
    // replacement characters of a broken one may not fit the field again).
    if (image.version.toUtf8().size() <= firmwareHeader::versionTextLength) {
        const auto written = writeFirmwareImage(fieldsOf(image), image.payload);
        const auto again = parseFirmwareImage(written);
        auto expected = image;
        expected.headerBase64 = QString::fromLatin1(carriedHeader(image).toBase64());
        check(again == expected, "an image reads back from its written form", again.version);
    }
    checkChunks(image.payload.left(4096), 1 + static_cast<int>(data[size - 1]));
    return 0;
}
