#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace quorvane::fetch {

// What the download helper writes on its standard output: frames of one kind byte, a four-byte
// big-endian length and that many bytes. Body frames carry the body in order; one outcome frame
// ends the stream.
enum class FrameKind : char { Body = 'B', Outcome = 'O' };

// The most one body frame carries, and the most the outcome may take.
inline constexpr qsizetype bodyFrameLimit = 1024 * 1024;
inline constexpr qsizetype outcomeFrameLimit = 64 * 1024;

struct Frame {
    FrameKind kind;
    QByteArray payload;
};

QByteArray encodeFrame(FrameKind kind, QByteArrayView payload);

// Splits the helper's output into frames as it arrives, in pieces of any size.
class FrameReader {
public:
    // The frames that `bytes` completes. After a malformed header nothing more is read.
    std::vector<Frame> add(QByteArrayView bytes);
    // Why the stream cannot be read, once it cannot.
    const std::optional<QString>& fault() const { return fault_; }
    // Whether bytes of an unfinished frame are waiting.
    bool pending() const { return !buffer_.isEmpty(); }

private:
    QByteArray buffer_;
    std::optional<QString> fault_;
};

// How a transfer ended, as the helper saw it.
struct Outcome {
    enum class Ending { Finished, Failed, TimedOut, TooLarge };
    Ending ending = Ending::Failed;
    // The network's own words for a failure.
    QString message;
    // Where the body finally came from, after redirects.
    QUrl finalUrl;
    int httpStatus = 0;

    QByteArray encode() const;
    // None when the payload is not an outcome this protocol writes.
    static std::optional<Outcome> decode(QByteArrayView payload);

    bool operator==(const Outcome&) const = default;
};

} // namespace quorvane::fetch
