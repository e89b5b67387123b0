#pragma once

#include "FirmwareImage.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace quorvane {

// Header values of an image to write. The defaults of `headerVersion` and `loadAddr` make a
// valid image; tests change them to make invalid ones.
struct FirmwareImageFields {
    QString version = {};
    quint32 securityVersion = 0;
    quint32 buildEpoch = 0;
    quint8 keyId = 0;
    // Bytes 24 to 26 belong to the indicator; the configurator only carries them.
    std::array<quint8, 3> bytes24To26 = {};
    // The two opaque blocks at 48 and 192, each at most 64 bytes and zero-filled after.
    QByteArray opaqueBlockAt48 = {};
    QByteArray opaqueBlockAt192 = {};
    quint16 headerVersion = firmwareHeader::supportedVersion;
    quint32 loadAddr = firmwareHeader::requiredLoadAddress;
};

inline constexpr qsizetype firmwareOpaqueBlockLength = 64;

// Header and payload as one .qfw file, `imageSize` taken from the payload. Throws `Error` when
// a field does not fit its place: a version over 16 bytes of UTF-8, a block over 64 bytes, a
// payload over 4 GiB.
QByteArray writeFirmwareImage(const FirmwareImageFields& fields, const QByteArray& payload);

// A payload that stands in for a program: the same `seed` always gives the same bytes, and
// like machine code they repeat a small set of words, so they compress.
QByteArray generatedFirmwarePayload(qsizetype size, quint64 seed);

// 64 bytes without visible structure, the same for the same `seed`; fills the opaque blocks.
QByteArray generatedOpaqueBlock(quint64 seed);

} // namespace quorvane
