#include "Utf8StreamDecoder.h"

#include <algorithm>

namespace quorvane {
namespace {

constexpr char16_t replacement = 0xFFFD;

// The lead bytes of well-formed sequences, the sequence's length and the range its second byte
// must fall in (which rules out overlong forms, surrogates and code points past U+10FFFF).
struct LeadByte {
    std::uint8_t from;
    std::uint8_t to;
    int length;
    std::uint8_t secondLow;
    std::uint8_t secondHigh;
};

constexpr std::array<LeadByte, 8> leadBytes{{
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F},
}};

void appendCodePoint(QString& text, char32_t codePoint) {
    // By hand: QString::fromUcs4 would drop a byte-order mark at its start.
    if (QChar::requiresSurrogates(codePoint)) {
        text += QChar(QChar::highSurrogate(codePoint));
        text += QChar(QChar::lowSurrogate(codePoint));
    } else {
        text += QChar(static_cast<char16_t>(codePoint));
    }
}

} // namespace

QString Utf8StreamDecoder::decode(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    qsizetype index = 0;
    while (index < bytes.size()) {
        if (pendingCount_ == 0) {
            // A run of ASCII, nearly all an indicator says, goes over in one piece.
            const auto* const run = std::find_if(bytes.begin() + index, bytes.end(), [](char byte) {
                return static_cast<std::uint8_t>(byte) >= 0x80;
            });
            const qsizetype runLength = run - (bytes.begin() + index);
            if (runLength > 0) {
                text.append(QLatin1String(bytes.data() + index, runLength));
                index += runLength;
                continue;
            }
        }
        take(static_cast<std::uint8_t>(bytes[index++]), text);
    }
    return text;
}

void Utf8StreamDecoder::take(std::uint8_t byte, QString& text) {
    if (pendingCount_ == 0) {
        start(byte, text);
        return;
    }
    if (byte < nextLow_ || byte > nextHigh_) {
        // The bytes so far are a maximal subpart: one replacement, and this byte starts afresh.
        text += replacement;
        pendingCount_ = 0;
        start(byte, text);
        return;
    }
    pending_[static_cast<std::size_t>(pendingCount_++)] = byte;
    nextLow_ = 0x80;
    nextHigh_ = 0xBF;
    if (pendingCount_ < expectedCount_) {
        return;
    }
    char32_t codePoint = pending_[0] & (0x7F >> expectedCount_);
    for (int index = 1; index < expectedCount_; ++index) {
        codePoint = (codePoint << 6) | (pending_[static_cast<std::size_t>(index)] & 0x3F);
    }
    appendCodePoint(text, codePoint);
    pendingCount_ = 0;
}

void Utf8StreamDecoder::start(std::uint8_t byte, QString& text) {
    if (byte < 0x80) {
        text += QChar(byte);
        return;
    }
    for (const auto& lead : leadBytes) {
        if (byte >= lead.from && byte <= lead.to) {
            pending_[0] = byte;
            pendingCount_ = 1;
            expectedCount_ = lead.length;
            nextLow_ = lead.secondLow;
            nextHigh_ = lead.secondHigh;
            return;
        }
    }
    text += replacement;
}

} // namespace quorvane
