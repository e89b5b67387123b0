/*
 * Builds .qfw files from given header values, and repeatable filler bytes to put in them.
 * `writeFirmwareImage` starts from a zeroed header, lays each field at its offset and appends the
 * payload. The two generators draw from a `SplitMix64` of their own, so their results depend only
 * on their arguments.
 */
#include "FirmwareImageWriter.h"

#include "device/Error.h"

#include <QtEndian>

#include <limits>

namespace quorvane {
namespace {

constexpr qsizetype bytes24To26Offset = 24;
constexpr qsizetype opaqueBlockAt48Offset = 48;
constexpr qsizetype opaqueBlockAt192Offset = 192;
constexpr int payloadWordCount = 64;

// SplitMix64: tiny, well mixed and fully determined by its seed.
class SplitMix64 {
public:
    explicit SplitMix64(quint64 seed)
        : state_(seed) {}

    // Only the sum is kept as state, wrapping at 64 bits; the mixing works on a copy and does not
    // feed back into the sequence.
    quint64 next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        quint64 mixed = state_;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
        return mixed ^ (mixed >> 31);
    }

private:
    quint64 state_;
};

// `Integer` decides how many bytes are written, which is why the calls name it: `quint16` fills
// two, `quint32` four.
template <typename Integer>
void putLittleEndian(QByteArray& bytes, qsizetype offset, Integer value) {
    qToLittleEndian(value, bytes.data() + offset);
}

void putBlock(QByteArray& header, qsizetype offset, const QByteArray& block, qsizetype capacity,
              const QString& failure) {
    // Without this check a long block would run over the fields behind it. A shorter one leaves
    // the zeros after it.
    if (block.size() > capacity) {
        throw Error(failure);
    }
    header.replace(offset, block.size(), block);
}

} // namespace

QByteArray writeFirmwareImage(const FirmwareImageFields& fields, const QByteArray& payload) {
    using namespace firmwareHeader;
    if (payload.size() > qsizetype{std::numeric_limits<quint32>::max()}) {
        throw Error(QStringLiteral("the payload is too large for a firmware image"));
    }
    QByteArray header(length, '\0');
    header.replace(0, magic.size(), QByteArray(magic.data(), magic.size()));
    putLittleEndian<quint16>(header, headerVersionOffset, fields.headerVersion);
    putLittleEndian<quint32>(header, imageSizeOffset, static_cast<quint32>(payload.size()));
    putLittleEndian<quint32>(header, loadAddrOffset, fields.loadAddr);
    putLittleEndian<quint32>(header, securityVersionOffset, fields.securityVersion);
    for (qsizetype index = 0; index < qsizetype(fields.bytes24To26.size()); ++index) {
        header[bytes24To26Offset + index] = static_cast<char>(fields.bytes24To26[index]);
    }
    header[keyIdOffset] = static_cast<char>(fields.keyId);
    putLittleEndian<quint32>(header, buildEpochOffset, fields.buildEpoch);
    // The limit counts UTF-8 bytes, not characters. A text of exactly 16 bytes ends right before
    // the block at 48, with no zero between.
    putBlock(header, versionStrOffset, fields.version.toUtf8(), versionTextLength,
             QStringLiteral("the version text takes more than %1 bytes").arg(versionTextLength));
    putBlock(header, opaqueBlockAt48Offset, fields.opaqueBlockAt48, firmwareOpaqueBlockLength,
             QStringLiteral("an opaque block takes more than %1 bytes").arg(firmwareOpaqueBlockLength));
    putBlock(header, opaqueBlockAt192Offset, fields.opaqueBlockAt192, firmwareOpaqueBlockLength,
             QStringLiteral("an opaque block takes more than %1 bytes").arg(firmwareOpaqueBlockLength));
    return header + payload;
}

QByteArray generatedFirmwarePayload(qsizetype size, quint64 seed) {
    SplitMix64 random(seed);
    std::array<quint16, payloadWordCount> words{};
    // The table is drawn before any payload byte, so with the same seed a shorter payload is the
    // beginning of a longer one.
    for (auto& word : words) {
        word = static_cast<quint16>(random.next());
    }
    // A negative size gives an empty payload.
    QByteArray payload(std::max<qsizetype>(size, 0), '\0');
    for (qsizetype offset = 0; offset < payload.size(); offset += 2) {
        const auto word = words[random.next() % payloadWordCount];
        payload[offset] = static_cast<char>(word & 0xFF);
        // An odd size ends with half a word: for 5 bytes the third word gives only its low byte.
        if (offset + 1 < payload.size()) {
            payload[offset + 1] = static_cast<char>(word >> 8);
        }
    }
    return payload;
}

QByteArray generatedOpaqueBlock(quint64 seed) {
    SplitMix64 random(seed);
    QByteArray block(firmwareOpaqueBlockLength, '\0');
    // Each draw fills 8 bytes, so the block length must stay a multiple of 8 or the last write
    // would pass the end; 64 bytes take 8 draws.
    for (qsizetype offset = 0; offset < block.size(); offset += 8) {
        qToLittleEndian(random.next(), block.data() + offset);
    }
    return block;
}

} // namespace quorvane
