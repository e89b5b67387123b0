#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

namespace quorvane {

// UTF-8 to text across reads: a character split between two reads comes out whole once its last
// byte arrives. Each ill-formed sequence becomes one U+FFFD per maximal subpart, as the Unicode
// Standard recommends (so E2 82 41 reads as U+FFFD "A", not two replacement characters). A
// byte-order mark is an ordinary character.
// Not QStringDecoder: Qt 6.4's stateful UTF-8 decoder gives a replacement per byte of a truncated
// sequence, and when such a sequence is split across reads it loses the byte that ends it
// (F0 9F | 98 | 41 decodes to U+FFFD alone, the "A" gone), so the text would depend on the reads.
class Utf8StreamDecoder {
public:
    // The text completed by `bytes`; an unfinished character at the end waits for the next call.
    QString decode(QByteArrayView bytes);

private:
    void take(std::uint8_t byte, QString& text);
    void start(std::uint8_t byte, QString& text);

    std::array<std::uint8_t, 4> pending_{};
    int pendingCount_ = 0;
    int expectedCount_ = 0;
    // The range the next byte must fall in; only the second byte of a sequence has a narrower one.
    std::uint8_t nextLow_ = 0x80;
    std::uint8_t nextHigh_ = 0xBF;
};

} // namespace quorvane
