/*
 * Turns frames and outcomes into bytes and back for the pipe between the download helper and its
 * parent. FrameReader keeps unfinished bytes between calls, and its first fault is final: later
 * input is ignored. An outcome travels as a compact JSON object inside one frame, and both
 * directions share endingNames, so an ending missing from that table could not be read back.
 */
#include "FetchProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <array>
#include <utility>

namespace quorvane::fetch {
namespace {

constexpr qsizetype headerSize = 5;

constexpr std::array<std::pair<Outcome::Ending, const char*>, 4> endingNames{{
    {Outcome::Ending::Finished, "finished"},
    {Outcome::Ending::Failed, "failed"},
    {Outcome::Ending::TimedOut, "timed-out"},
    {Outcome::Ending::TooLarge, "too-large"},
}};

// The size limit for a kind byte, or -1 for an unknown kind. The switch has no default, which lets
// a compiler warn when a new kind is left out.
qsizetype limitFor(char kind) {
    switch (FrameKind(kind)) {
    case FrameKind::Body:
        return bodyFrameLimit;
    case FrameKind::Outcome:
        return outcomeFrameLimit;
    }
    return -1;
}

} // namespace

// A body of 300 bytes becomes 'B', then 00 00 01 2C, then the payload: 305 bytes. The limits are
// not checked here, so callers must keep within them or the reader will refuse the frame.
QByteArray encodeFrame(FrameKind kind, QByteArrayView payload) {
    QByteArray frame(headerSize, Qt::Uninitialized);
    frame[0] = char(kind);
    qToBigEndian(quint32(payload.size()), frame.data() + 1);
    frame.append(payload);
    return frame;
}

std::vector<Frame> FrameReader::add(QByteArrayView bytes) {
    std::vector<Frame> frames;
    if (fault_) {
        return frames;
    }
    buffer_.append(bytes);
    qsizetype start = 0;
    while (buffer_.size() - start >= headerSize) {
        const char kind = buffer_[start];
        const qsizetype limit = limitFor(kind);
        const auto length = qsizetype(qFromBigEndian<quint32>(buffer_.constData() + start + 1));
        if (limit < 0) {
            fault_ = QStringLiteral("unknown frame kind %1").arg(int(uchar(kind)));
            break;
        }
        // Judged from the header alone, before waiting for the payload, so an excessive length
        // cannot make the buffer grow to meet it.
        if (length > limit) {
            fault_ = QStringLiteral("frame of %1 bytes, more than %2").arg(length).arg(limit);
            break;
        }
        if (buffer_.size() - start - headerSize < length) {
            break;
        }
        frames.push_back({FrameKind(kind), buffer_.mid(start + headerSize, length)});
        start += headerSize + length;
    }
    // Completed frames are cut off in one go after the loop. On a fault everything goes, so
    // pending() is false then and fault() is what tells; frames completed before the bad header
    // are still returned.
    buffer_.remove(0, fault_ ? buffer_.size() : start);
    return frames;
}

QByteArray Outcome::encode() const {
    QJsonObject object{
        {QStringLiteral("message"), message},
        {QStringLiteral("url"), finalUrl.toString(QUrl::FullyEncoded)},
        {QStringLiteral("status"), httpStatus},
    };
    for (const auto& [value, name] : endingNames) {
        if (value == ending) {
            object.insert(QStringLiteral("ending"), QLatin1StringView(name));
        }
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Outcome> Outcome::decode(QByteArrayView payload) {
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray());
    const QJsonObject object = document.object();
    const QJsonValue ending = object.value(QStringLiteral("ending"));
    const QJsonValue message = object.value(QStringLiteral("message"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue status = object.value(QStringLiteral("status"));
    // A missing key reads as an undefined value and fails its type check, so absent and mistyped
    // fields are refused alike.
    if (!document.isObject() || !ending.isString() || !message.isString() || !url.isString() ||
        !status.isDouble()) {
        return std::nullopt;
    }
    Outcome outcome{
        .message = message.toString(),
        .finalUrl = QUrl(url.toString(), QUrl::StrictMode),
        .httpStatus = status.toInt(),
    };
    // An address is either absent or one that parses: the helper writes what the reply came from.
    if (!url.toString().isEmpty() && !outcome.finalUrl.isValid()) {
        return std::nullopt;
    }
    for (const auto& [value, name] : endingNames) {
        if (ending.toString() == QLatin1StringView(name)) {
            outcome.ending = value;
            return outcome;
        }
    }
    return std::nullopt;
}

} // namespace quorvane::fetch
