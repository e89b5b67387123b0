/*
 * Checks the two layers of a protocol: frames in a byte stream, and the outcome message one kind
 * of frame carries. encodeFrame writes frames, and FrameReader takes the stream in pieces of
 * whatever size and returns the frames each piece completes. A bad header sets a fault that stays,
 * and nothing is read after it. Outcome turns into JSON and back, and decode returns nothing for a
 * payload it does not accept.
 */
#include "appupdate/fetch/FetchProtocol.h"

#include <QtTest>

using namespace quorvane::fetch;

class FetchProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void framesSurviveAnySplit_data();
    void framesSurviveAnySplit();
    void aMalformedHeaderEndsTheStream_data();
    void aMalformedHeaderEndsTheStream();
    void outcomesRoundTrip_data();
    void outcomesRoundTrip();
    void foreignOutcomesAreRefused_data();
    void foreignOutcomesAreRefused();
};

namespace {

// Builds a bare header by hand, so that a case can state a kind or length no proper frame has. It
// is one kind byte, then the length with its highest byte first: 65537 becomes 00 01 00 01.
QByteArray header(char kind, quint32 length) {
    QByteArray bytes(1, kind);
    bytes.append(char(length >> 24))
        .append(char(length >> 16))
        .append(char(length >> 8))
        .append(char(length));
    return bytes;
}

} // namespace

// A header takes five bytes, so pieces of 1 or 3 always split it. Pieces of 7 run across frame
// borders: the first holds a header and "fi", the second "rst" and four bytes of the next header.
// The whole stream is 327 bytes, so 1000 delivers it in one call.
void FetchProtocolTest::framesSurviveAnySplit_data() {
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("a byte at a time") << 1;
    QTest::newRow("inside the headers") << 3;
    QTest::newRow("seven bytes") << 7;
    QTest::newRow("all at once") << 1000;
}

void FetchProtocolTest::framesSurviveAnySplit() {
    QFETCH(int, pieceSize);
    const QByteArray body(300, 'x');
    // The empty frame in the middle has a header and no payload; it still has to come out as a
    // frame of its own.
    const QByteArray stream = encodeFrame(FrameKind::Body, "first") + encodeFrame(FrameKind::Body, "") +
                              encodeFrame(FrameKind::Body, body) + encodeFrame(FrameKind::Outcome, "{}");
    FrameReader reader;
    std::vector<Frame> frames;
    for (qsizetype at = 0; at < stream.size(); at += pieceSize) {
        // One call may complete no frame, one or several, so the results are gathered across
        // calls. The last piece is cut to what is left of the stream.
        for (Frame& frame :
             reader.add(QByteArrayView(stream).sliced(at, qMin<qsizetype>(pieceSize, stream.size() - at)))) {
            frames.push_back(std::move(frame));
        }
    }
    QVERIFY(!reader.fault());
    // Nothing may be left over: a partial frame still held here would mean the lengths were
    // counted wrongly.
    QVERIFY(!reader.pending());
    QCOMPARE(frames.size(), std::size_t(4));
    QCOMPARE(frames[0].payload, QByteArray("first"));
    QCOMPARE(frames[1].payload, QByteArray());
    QCOMPARE(frames[2].payload, body);
    QCOMPARE(frames[3].kind, FrameKind::Outcome);
    QCOMPARE(frames[3].payload, QByteArray("{}"));
}

void FetchProtocolTest::aMalformedHeaderEndsTheStream_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("fault");
    // The fault names the kind by its byte value; 'X' is 88 in ASCII.
    QTest::newRow("unknown kind") << header('X', 2) << "unknown frame kind 88";
    QTest::newRow("body frame over its limit")
        << header('B', quint32(bodyFrameLimit) + 1) << "frame of 1048577 bytes, more than 1048576";
    // The limit depends on the kind: 65537 bytes would fit a body frame but are one too many for
    // an outcome.
    QTest::newRow("outcome over its limit")
        << header('O', quint32(outcomeFrameLimit) + 1) << "frame of 65537 bytes, more than 65536";
    // Read as a signed 32-bit number this length would be -1 and slip under the limit, so the
    // message must show it as 4294967295.
    QTest::newRow("a length no frame may have")
        << header('B', 0xffffffffu) << "frame of 4294967295 bytes, more than 1048576";
}

void FetchProtocolTest::aMalformedHeaderEndsTheStream() {
    QFETCH(QByteArray, header);
    QFETCH(QString, fault);
    FrameReader reader;
    // The good frame before the bad header still arrives; nothing after it does.
    const std::vector<Frame> frames = reader.add(encodeFrame(FrameKind::Body, "ok") + header + "xx");
    QCOMPARE(frames.size(), std::size_t(1));
    QCOMPARE(reader.fault(), std::optional<QString>(fault));
    // Even a well-formed frame is ignored once there is a fault, since the reader can no longer
    // tell where a frame begins.
    QVERIFY(reader.add(encodeFrame(FrameKind::Body, "more")).empty());
    // What was left unread after the fault does not count as a frame still on its way.
    QVERIFY(!reader.pending());
}

void FetchProtocolTest::outcomesRoundTrip_data() {
    // The ending travels as a plain int and is cast back in the test.
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("status");
    QTest::newRow("finished") << int(Outcome::Ending::Finished) << QString() << "https://h.example/p?q=1"
                              << 200;
    // The quotes and the accented letter have to survive JSON escaping and the text encoding.
    QTest::newRow("failed, in the network's words")
        << int(Outcome::Ending::Failed) << "Host h.example not found \"é\""
        << "https://h.example/p" << 0;
    // Empty text, an empty address and status 0 are valid values and must not be taken for missing
    // fields.
    QTest::newRow("timed out") << int(Outcome::Ending::TimedOut) << QString() << QString() << 0;
    QTest::newRow("too large") << int(Outcome::Ending::TooLarge) << QString() << "https://h.example/%20"
                               << 200;
}

void FetchProtocolTest::outcomesRoundTrip() {
    QFETCH(int, ending);
    QFETCH(QString, message);
    QFETCH(QString, url);
    QFETCH(int, status);
    const Outcome outcome{
        .ending = Outcome::Ending(ending), .message = message, .finalUrl = QUrl(url), .httpStatus = status};
    // Compares the whole outcome at once; a refusal by decode would give an empty optional and
    // fail here too.
    QCOMPARE(Outcome::decode(outcome.encode()), std::optional<Outcome>(outcome));
}

// The last four rows are valid JSON objects that each break one rule.
void FetchProtocolTest::foreignOutcomesAreRefused_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("not JSON") << QByteArray("finished");
    QTest::newRow("an array") << QByteArray(R"(["finished"])");
    QTest::newRow("unknown ending") << QByteArray(R"({"ending":"done","message":"","url":"","status":200})");
    // A missing status is refused, not read as 0, which is a status an outcome may really have.
    QTest::newRow("no status") << QByteArray(R"({"ending":"finished","message":"","url":""})");
    QTest::newRow("status as text") << QByteArray(
        R"({"ending":"finished","message":"","url":"","status":"200"})");
    QTest::newRow("an address that does not parse")
        << QByteArray(R"({"ending":"finished","message":"","url":"https://h.exa}ple/p","status":200})");
}

void FetchProtocolTest::foreignOutcomesAreRefused() {
    QFETCH(QByteArray, payload);
    QCOMPARE(Outcome::decode(payload), std::nullopt);
}

QTEST_GUILESS_MAIN(FetchProtocolTest)
#include "FetchProtocolTest.moc"
