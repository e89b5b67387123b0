// The frames the download helper writes, which carry what a server sent.
#include "FuzzCheck.h"

#include "appupdate/fetch/FetchProtocol.h"

using namespace quorvane::fetch;
using quorvane::fuzz::check;

// Sends the same bytes through two frame readers, one given everything at once and one given
// pieces, and requires equal frames and an equal fault state. The frames are then held to their
// size limits and encoded again, and the joined encodings must match the start of the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses how the rest arrives: in pieces of that size, or whole.
    const qsizetype pieceSize = qsizetype(data[0]) + 1;
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);

    FrameReader whole;
    const std::vector<Frame> frames = whole.add(stream);
    FrameReader pieces;
    std::vector<Frame> framesInPieces;
    // A first byte of 2 gives pieces of 3, so a 7-byte stream arrives as 3, 3 and 1; qMin() keeps
    // the last cut inside the stream.
    for (qsizetype at = 0; at < stream.size(); at += pieceSize) {
        for (Frame& frame : pieces.add(stream.sliced(at, qMin(pieceSize, stream.size() - at)))) {
            framesInPieces.push_back(std::move(frame));
        }
    }
    // This must come before the loop below, which uses one index for both lists.
    check(frames.size() == framesInPieces.size() && whole.fault() == pieces.fault(),
          "how the stream is cut does not change what is read");

    QByteArray written;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const Frame& frame = frames[index];
        check(frame.payload == framesInPieces[index].payload && frame.kind == framesInPieces[index].kind,
              "the same frames arrive in pieces");
        const qsizetype limit = frame.kind == FrameKind::Body ? bodyFrameLimit : outcomeFrameLimit;
        check(frame.payload.size() <= limit, "no frame is larger than its kind allows");
        written += encodeFrame(frame.kind, frame.payload);
        if (frame.kind == FrameKind::Outcome) {
            if (const std::optional<Outcome> outcome = Outcome::decode(frame.payload)) {
                check(Outcome::decode(outcome->encode()) == outcome,
                      "an outcome reads back from its written form");
            }
        }
    }
    // A prefix is enough, since bytes after the last whole frame yield no frame.
    check(stream.startsWith(written), "the frames read are the stream's own beginning");
    return 0;
}
