/*
 * Exercises the command queue of a device channel against a scripted transport, without hardware.
 * A test queues requests as coroutine tasks, feeds reply text in pieces through the transport, and
 * checks both what was written and how the tasks ended. Order matters throughout: a reply is
 * finished by the prompt "> ", the next queued command is written at that moment, and only then
 * does the waiting caller resume. Some effects are therefore checked straight after delivery,
 * while others need the Qt event loop to run first. Later tests cover the typed operations built
 * on plain sending: their time-outs, command texts, reply parsing and error messages.
 */
#include "device/DeviceChannel.h"
#include "device/Error.h"
#include "support/ScriptedTransport.h"
#include "support/TaskOutcome.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

using ChannelOperation = std::function<QCoro::Task<QStringList>(DeviceChannel&)>;
// Lets the std::function travel in a QVariant, which addColumn and QFETCH need for the tables that
// hold operations. The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(ChannelOperation)

namespace {

constexpr auto patience = 10000; // ms allowed for anything the event loop should do promptly

// Tests pick these lines by index: 1 holds the colors, 2 the brightness, and 4 the smoothing line
// that one test leaves out. Changing the order or the values breaks the expected DeviceConfig
// below.
const QStringList usualConfigLines{
    QStringLiteral("thresholds (dBA): orange=60.0 red=70.0 max=80.0"),
    QStringLiteral("colors: green=#00FF00 orange=#FF5A00 red=#FF0000 max=#FF00FF"),
    QStringLiteral("brightness: 16 (0..31)"),
    QStringLiteral("mic averaging: 36 windows (~3.6 s), range 1..64"),
    QStringLiteral("color smoothing: 0.10 per cycle (~4.4 s fade), range 0.01..1.00"),
};

// Appends "<name>: <outcome>" to the log when the task ends, so tests can see the order of endings.
QCoro::Task<> logEnding(QCoro::Task<QStringList> task, QString name, std::shared_ptr<QStringList> log) {
    // Callers drop the returned task. A QCoro task starts at once and runs on without its handle,
    // so the coroutine takes its arguments by value and shares ownership of the log.
    try {
        const auto lines = co_await task;
        log->append(name + QStringLiteral(": ") + lines.join(u'|'));
    } catch (const Error& error) {
        log->append(name + QStringLiteral(": ") + error.message());
    }
}

// Records how many commands had been written when the caller resumed.
QCoro::Task<> noteWrittenOnResume(QCoro::Task<QStringList> task, const ScriptedTransport* transport,
                                  std::shared_ptr<qsizetype> writtenAtResume) {
    // A failure counts as a resumption too, so the error is swallowed and the count is stored
    // either way. The transport is held by plain pointer and must outlive the coroutine.
    try {
        co_await task;
    } catch (const Error&) {
    }
    *writtenAtResume = transport->written().size();
}

// An indicator that echoes every command and answers nothing else.
std::optional<QString> echoOnly(const QString& command) {
    // A request answered this way ends with an empty list of lines, because the echo is dropped
    // from the reply.
    return ScriptedTransport::reply(command, {});
}

// Runs the event loop until the task has ended; a task that does not end fails the test.
template <typename T>
TaskOutcome<T> settle(QCoro::Task<T> task) {
    const auto outcome = outcomeOf(std::move(task));
    // The lambda is polled while events are processed, so timers and queued resumptions can run. A
    // task that finished synchronously passes without waiting.
    if (!QTest::qWaitFor([&] { return outcome->done; }, patience)) {
        // This records the failure but does not leave the calling test, which goes on with an
        // outcome whose done flag is still false.
        QTest::qFail("the task did not end", __FILE__, __LINE__);
    }
    // Hands back a copy, so the caller can read it in a single expression without keeping the
    // shared outcome.
    return *outcome;
}

// Sixty seconds is well past the ten seconds of patience, so a request that ends in time was not
// ended by one of these timers. Tests that want a time-out shorten just one value or pass their
// own to send.
DeviceChannelTiming allLong() {
    DeviceChannelTiming timing;
    timing.command = 60s;
    timing.sync = 60s;
    timing.identify = 60s;
    timing.save = 60s;
    return timing;
}

} // namespace

// QTest runs each private slot as a test, and a slot named with the suffix _data fills the table
// for the slot it is named after. The tests share no state. In each of them the transport is
// declared before the channel, so the channel, which refers to it, is destroyed first.
class DeviceChannelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesOneCommandAtATimeInCallOrder() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        // The padding checks trimming as well: "  id  " has to be written as "id" and a line feed.
        const auto first = outcomeOf(channel.send(QStringLiteral("  id  ")));
        const auto second = outcomeOf(channel.send(QStringLiteral("dba")));
        const auto third = outcomeOf(channel.send(QStringLiteral("battery")));
        // No event loop has run yet, so the first command is written inside send itself, while the
        // other two wait in the queue.
        QCOMPARE(transport.written(), QStringList{"id\n"});

        transport.deliver(ScriptedTransport::reply("id", {"QUORVANE id=A fw=1"}));
        // The prompt that ends the first reply also triggers the second write, before deliver
        // returns.
        QCOMPARE(transport.written(), (QStringList{"id\n", "dba\n"}));
        transport.deliver(ScriptedTransport::reply("dba", {"dba: 50 dBA"}));
        // This reply comes before any caller has resumed through the event loop, so the queue must
        // advance on replies alone and not depend on its callers.
        transport.deliver(ScriptedTransport::reply("battery", {}));
        QCOMPARE(transport.written(), (QStringList{"id\n", "dba\n", "battery\n"}));

        QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done && third->done, patience);
        QCOMPARE(first->value, std::optional(QStringList{"QUORVANE id=A fw=1"}));
        QCOMPARE(second->value, std::optional(QStringList{"dba: 50 dBA"}));
        QCOMPARE(third->value, std::optional(QStringList{}));
    }

    void callerResumesAtTheListenersEndWithTheNextRequestSent() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        // Minus one means the caller has not resumed yet, which a count of zero could not tell
        // apart.
        const auto writtenAtResume = std::make_shared<qsizetype>(-1);
        noteWrittenOnResume(channel.send(QStringLiteral("id")), &transport, writtenAtResume);
        // Queued before the reply arrives, so the channel has something to write when the first
        // request ends.
        const auto next = outcomeOf(channel.send(QStringLiteral("dba")));

        transport.deliver(QStringLiteral("id\r\n> "));
        // A reply from the event loop: the caller ran before the listener returned, once the next
        // request was out.
        QCOMPARE(*writtenAtResume, qsizetype(2));
        QVERIFY(!next->done);
    }

    // The caller resumed by a reply sends nothing itself here; the next queued request is answered
    // inside the channel's write. Its caller must wait for the event loop rather than run inside
    // the stack of the caller being resumed, or before it.
    void answerInsideTheWriteResumesItsCallerFromTheEventLoop() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        const auto log = std::make_shared<QStringList>();
        logEnding(channel.send(QStringLiteral("id")), QStringLiteral("id"), log);
        logEnding(channel.send(QStringLiteral("dba")), QStringLiteral("dba"), log);
        // Answers "dba" before its write returns.
        transport.setResponder([&transport](const QString& command) -> std::optional<QString> {
            if (command == u"dba") {
                transport.deliver(ScriptedTransport::reply(command, {QStringLiteral("dba: 50 dBA")}));
            }
            // The answer has already gone out through deliver, so the responder hands back no
            // reply of its own.
            return std::nullopt;
        });

        transport.deliver(
            ScriptedTransport::reply(QStringLiteral("id"), {QStringLiteral("QUORVANE id=A fw=1")}));
        // One entry, checked before the event loop runs: the caller of "id" has resumed, while
        // that of "dba" has not, although its answer is already in.
        QCOMPARE(*log, QStringList{"id: QUORVANE id=A fw=1"});
        QTRY_COMPARE_WITH_TIMEOUT(log->size(), 2, patience);
        // The first "dba" is the name given to logEnding, and the rest is the reply line itself.
        QCOMPARE(log->last(), QStringLiteral("dba: dba: 50 dBA"));

        // The same for a caller that sends: its own answer, given inside the write, waits too.
        const auto sent = outcomeOf(channel.send(QStringLiteral("dba")));
        // The answer arrived while send was still running, yet the task may not be finished when
        // send returns.
        QVERIFY(!sent->done);
        QTRY_VERIFY_WITH_TIMEOUT(sent->done, patience);
        QCOMPARE(sent->value, std::optional(QStringList{"dba: 50 dBA"}));
    }

    // Under the sanitizers this fails if the channel touches itself after resuming the caller.
    void callerMayDestroyTheChannelWhenItsReplyResumesIt() {
        ScriptedTransport transport;
        auto channel = std::make_unique<DeviceChannel>(transport);
        // The lambda captures nothing and takes the owner by reference, so the coroutine refers to
        // the local variable of the test, which has to outlive it.
        const auto destroyOnReply = [](QCoro::Task<QStringList> reply,
                                       std::unique_ptr<DeviceChannel>& owner) -> QCoro::Task<> {
            co_await reply;
            // Runs inside deliver, with the channel's own reply handling still further up the
            // stack.
            owner.reset();
        };
        const auto done = outcomeOf(destroyOnReply(channel->send(QStringLiteral("id")), channel));
        // A second request makes the channel write once more before it resumes the caller that
        // destroys it, and leaves a request in flight at that moment.
        const auto queued = outcomeOf(channel->send(QStringLiteral("dba")));

        transport.deliver(QStringLiteral("id\r\n> "));
        // Checked without running the event loop, which shows that the destruction really took
        // place during delivery.
        QVERIFY(done->succeeded());
        QVERIFY(channel == nullptr);
        QCOMPARE(transport.written(), (QStringList{"id\n", "dba\n"}));
        // The request left behind is failed rather than forgotten, and its caller learns of it
        // through the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(queued->done, patience);
        QCOMPARE(queued->failure, std::optional<QString>("disconnected"));
        // Nothing listens any more.
        transport.deliver(QStringLiteral("dba\r\n> "));
    }

    void promptSplitOverTwoPiecesEndsOnlyWithTheSecond() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        const auto first = outcomeOf(channel.send(QStringLiteral("dba")));
        // Its outcome is not needed. The queued command serves as a marker, since it is written at
        // the moment the first reply ends.
        outcomeOf(channel.send(QStringLiteral("battery")));

        transport.deliver(QStringLiteral("dba\r\ndba: 57.3 dBA\r\n>"));
        // A lone ">" at the end of a piece might still be ordinary text, so the reply stays open
        // until the blank arrives.
        QCOMPARE(transport.written().size(), 1);
        transport.deliver(QStringLiteral(" "));
        QCOMPARE(transport.written().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(first->done, patience);
        QCOMPARE(first->value, std::optional(QStringList{"dba: 57.3 dBA"}));
    }

    void promptAtTheEndOfAPieceInsideALineEndsTheReply() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        const auto first = outcomeOf(channel.send(QStringLiteral("id")));
        // The prompt need not start a line: a "> " that closes the piece ends the reply, and the
        // text before it, "value", counts as its last line.
        transport.deliver(QStringLiteral("id\r\nvalue> "));
        QTRY_VERIFY_WITH_TIMEOUT(first->done, patience);
        QCOMPARE(first->value, std::optional(QStringList{"value"}));

        // The rest of that line arrives while nothing is in flight and is dropped.
        transport.deliver(QStringLiteral("more\r\n> "));
        const auto second = outcomeOf(channel.send(QStringLiteral("dba")));
        // The reply carries no echo, and its first line differs from the command "dba", so it is
        // kept. Had the dropped text been stored, "more" would show up here or its prompt would
        // have ended this request early.
        transport.deliver(QStringLiteral("dba: 40 dBA\r\n> "));
        QTRY_VERIFY_WITH_TIMEOUT(second->done, patience);
        QCOMPARE(second->value, std::optional(QStringList{"dba: 40 dBA"}));
    }

    void textWhileIdleIsDropped() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        transport.deliver(QStringLiteral("booting\r\n"));
        // One hundred pieces of 2048 make 204800 characters, more than three times the bound on a
        // reply. With nothing in flight, none of them may stay in the buffer.
        for (int piece = 0; piece < 100; ++piece) {
            transport.deliver(QString(2048, u'x'));
        }
        QCOMPARE(channel.bufferedChars(), qsizetype(0));
        // This stray prompt must not be remembered, or it would end the request sent next with an
        // empty reply.
        transport.deliver(QStringLiteral("ready\r\n> "));
        const auto outcome = outcomeOf(channel.send(QStringLiteral("id")));
        transport.deliver(QStringLiteral("QUORVANE id=A fw=1\r\n> "));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
        QCOMPARE(outcome->value, std::optional(QStringList{"QUORVANE id=A fw=1"}));
    }

    // A device that never stops talking: past its bound a reply is dropped up to the next prompt
    // (which may come split), and that prompt, or else the time-out, ends the request with an
    // error. What follows the prompt is the next request's reply, read as usual.
    void replyPastItsBound_data() {
        // The ending is the list of pieces delivered after the flood. The time-out applies to the
        // flooded request alone, and sixty seconds rules it out as the cause of the ending.
        QTest::addColumn<QStringList>("ending");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("prompt") << QStringList{QStringLiteral("\r\n> ")} << 60000;
        // The prompt is cut in two after the bound was passed, so the channel must keep the
        // trailing ">" although it drops the rest.
        QTest::newRow("prompt split over two pieces")
            << QStringList{QStringLiteral("xx>"), QStringLiteral(" ")} << 60000;
        // The first ">" is followed by another one and not by a blank. The kept character has to
        // be replaced by the second ">", which together with the blank forms the prompt.
        QTest::newRow("prompt after a lone greater-than sign")
            << QStringList{QStringLiteral(">"), QStringLiteral("> ")} << 60000;
        // With no ending pieces, only the timer can finish the request. The message is still the
        // one about length, not the usual one about timing out.
        QTest::newRow("no prompt: the time-out") << QStringList{} << 200;
    }

    void replyPastItsBound() {
        QFETCH(const QStringList, ending);
        QFETCH(const int, timeoutMs);
        ScriptedTransport transport;
        // The request queued behind the flood uses the long defaults, so it cannot time out while
        // the flooded one is being finished.
        DeviceChannel channel(transport, allLong());
        const auto flooded =
            outcomeOf(channel.send(QStringLiteral("dba"), std::chrono::milliseconds(timeoutMs)));
        const auto next = outcomeOf(channel.send(QStringLiteral("battery")));

        const QString piece(2048, u'x');
        qsizetype delivered = 0;
        qsizetype mostBuffered = 0;
        // Four times 65536 is 262144 characters, or 128 pieces, so most of the flood arrives after
        // the bound has been passed.
        while (delivered < 4 * DeviceChannel::maxReplyChars) {
            transport.deliver(piece);
            delivered += piece.size();
            mostBuffered = std::max(mostBuffered, channel.bufferedChars());
        }
        // The buffer may overshoot by one piece, because a piece arrives whole: 65536 + 2048 =
        // 67584 characters at most.
        QVERIFY2(mostBuffered <= DeviceChannel::maxReplyChars + piece.size(),
                 qPrintable(QString::number(mostBuffered)));
        // Past the bound at most one character remains, just enough to recognise a prompt split
        // over two pieces.
        QVERIFY(channel.bufferedChars() < 2);
        // Giving up on the reply must not send the next command yet, as the device is still
        // talking and its text would be taken for the next reply.
        QCOMPARE(transport.written(), QStringList{"dba\n"});

        for (qsizetype index = 0; index < ending.size(); ++index) {
            // Checked before each piece, the last one included, so an earlier piece must not end
            // the request. In the time-out row the loop body does not run.
            QVERIFY(!flooded->done);
            transport.deliver(ending[index]);
        }
        QTRY_VERIFY_WITH_TIMEOUT(flooded->done, patience);
        QCOMPARE(flooded->failure,
                 std::optional(QStringLiteral("reply to \"dba\" too long (more than 65536 characters "
                                              "without a prompt)")));
        // The next command goes out once the flooded request has ended, and the reply below shows
        // that nothing of the flood leaks into it.
        QCOMPARE(transport.written(), (QStringList{"dba\n", "battery\n"}));
        transport.deliver(ScriptedTransport::reply("battery", {"battery: 3.90 V (80 %)"}));
        QTRY_VERIFY_WITH_TIMEOUT(next->done, patience);
        QCOMPARE(next->value, std::optional(QStringList{"battery: 3.90 V (80 %)"}));
    }

    void aLongReplyWithinTheBoundIsWhole_data() {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("lines");
        // 65536 / 100 - 2 gives 653 lines. At 98 characters and a two-character line end each they
        // take 65300, which leaves 236 for the echo and the prompt.
        const QStringList lines(DeviceChannel::maxReplyChars / 100 - 2, QString(98, u'h'));
        QTest::newRow("lines") << QStringList{ScriptedTransport::reply("help", lines)} << lines;
        // Found by the channel fuzz target: the prompt may come in the piece that passes the bound.
        const QString full(DeviceChannel::maxReplyChars, u'x');
        // The first piece fills the buffer to exactly 65536, which is still allowed. The second
        // takes it to 65538 but brings the prompt, so the prompt has to be looked for before the
        // length is judged.
        QTest::newRow("exactly the bound, then the prompt")
            << QStringList{full, QStringLiteral("> ")} << QStringList{full};
    }

    void aLongReplyWithinTheBoundIsWhole() {
        QFETCH(const QStringList, pieces);
        QFETCH(const QStringList, lines);
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        const auto outcome = outcomeOf(channel.send(QStringLiteral("help")));
        for (const auto& piece : pieces) {
            transport.deliver(piece);
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
        QCOMPARE(outcome->value, std::optional(lines));
    }

    void replyLines_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("lines");
        // The first line is dropped only if it equals the trimmed command exactly. The next two
        // rows differ from it in case or in spacing, and so they keep the line.
        QTest::newRow("exact echo dropped")
            << "get config"
            << "get config\r\nbrightness: 16 (0..31)\r\n> " << QStringList{"brightness: 16 (0..31)"};
        QTest::newRow("echo in another case kept")
            << "get config"
            << "GET CONFIG\r\nok\r\n> " << QStringList{"GET CONFIG", "ok"};
        QTest::newRow("echo with other spacing kept")
            << "get config"
            << "get  config\r\nok\r\n> " << QStringList{"get  config", "ok"};
        QTest::newRow("only echo and prompt") << "led auto"
                                              << "led auto\r\n> " << QStringList{};
        // An empty command is written as a lone line feed, and the blank line that comes back
        // yields no reply line.
        QTest::newRow("empty command") << ""
                                       << "\r\n> " << QStringList{};
        // The second line equals the command but is kept, because the echo is looked for in first
        // place only.
        QTest::newRow("echo only as first line") << "id"
                                                 << "hello\r\nid\r\n> " << QStringList{"hello", "id"};
        QTest::newRow("command trimmed before the echo test") << "  id\t"
                                                              << "id\r\nx\r\n> " << QStringList{"x"};
        // Lines may end in a bare line feed, blank ones vanish, and the blanks around the text are
        // cut off.
        QTest::newRow("bare line feeds, blank lines and padding")
            << "dba"
            << "dba\n\r\n  dba: 1 dBA  \n\n> " << QStringList{"dba: 1 dBA"};
        QTest::newRow("no echo at all") << "dba"
                                        << "dba: 1 dBA\r\n> " << QStringList{"dba: 1 dBA"};
    }
    void replyLines() {
        QFETCH(QString, command);
        QFETCH(QString, reply);
        QFETCH(QStringList, lines);
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        const auto outcome = outcomeOf(channel.send(command));
        QCOMPARE(transport.written(), QStringList{command.trimmed() + "\n"});
        transport.deliver(reply);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
        // Compared before the value is read: a failed comparison leaves the test, so the
        // dereference below is reached only without a failure.
        QCOMPARE(outcome->failure, std::nullopt);
        QCOMPARE(*outcome->value, lines);
    }

    void disposeFailsEveryRequestInFlightFirst() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        const auto log = std::make_shared<QStringList>();
        logEnding(channel.send(QStringLiteral("id")), QStringLiteral("in flight"), log);
        logEnding(channel.send(QStringLiteral("dba")), QStringLiteral("queued 1"), log);
        logEnding(channel.send(QStringLiteral("battery")), QStringLiteral("queued 2"), log);

        channel.dispose();
        QVERIFY(channel.isDisposed());
        // Callers resume later, never inside dispose.
        QVERIFY(log->isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(log->size(), 3, patience);
        // The request in flight fails first and the queued ones follow in call order, so callers
        // see the endings in the order of their calls.
        QCOMPARE(*log, (QStringList{"in flight: disconnected", "queued 1: disconnected",
                                    "queued 2: disconnected"}));
        // The queued commands are failed without being written.
        QCOMPARE(transport.written(), QStringList{"id\n"});

        // A late reply finds nothing to finish; a later send fails at once and writes nothing.
        transport.deliver(QStringLiteral("id\r\n> "));
        // The message differs from the one above: "disconnected" ends requests that were waiting,
        // while "device is disconnected" refuses new ones.
        const auto later = settle(channel.send(QStringLiteral("dba")));
        QCOMPARE(later.failure, std::optional<QString>("device is disconnected"));
        QCOMPARE(transport.written(), QStringList{"id\n"});
    }

    void destroyingTheChannelFailsWaitingCallers() {
        ScriptedTransport transport;
        auto channel = std::make_unique<DeviceChannel>(transport);
        const auto inFlight = outcomeOf(channel->send(QStringLiteral("id")));
        // A typed operation waits in the queue like a plain send, and the channel's error reaches
        // its caller unchanged.
        const auto queued = outcomeOf(channel->config());
        channel.reset();
        QTRY_VERIFY_WITH_TIMEOUT(inFlight->done && queued->done, patience);
        QCOMPARE(inFlight->failure, std::optional<QString>("disconnected"));
        QCOMPARE(queued->failure, std::optional<QString>("disconnected"));
        // The channel no longer listens.
        transport.deliver(QStringLiteral("id\r\n> "));
    }

    void destroyingTheChannelWhileAWriteIsOutstanding_data() {
        QTest::addColumn<std::optional<QString>>("writeFailure");
        // An empty optional stands for a write that succeeds.
        QTest::newRow("write later succeeds") << std::optional<QString>();
        QTest::newRow("write later fails") << std::optional<QString>("broken pipe");
    }
    void destroyingTheChannelWhileAWriteIsOutstanding() {
        QFETCH(std::optional<QString>, writeFailure);
        ScriptedTransport transport;
        // Held writes leave the channel waiting for the transport, so it is destroyed with a write
        // still under way.
        transport.setHoldWrites(true);
        transport.setResponder(echoOnly);
        auto channel = std::make_unique<DeviceChannel>(transport);
        const auto outcome = outcomeOf(channel->send(QStringLiteral("id")));
        QCOMPARE(transport.heldWriteCount(), 1);
        channel.reset();
        // The write completes after its channel is gone. Whatever follows it must not reach into
        // the destroyed object.
        transport.completeHeldWrites(writeFailure);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
        // The same error is expected in both rows, because the request ended with the channel and
        // the later fate of the write no longer counts.
        QCOMPARE(outcome->failure, std::optional<QString>("disconnected"));
    }

    void timeOutFailsAndSendsTheNextRequestAtOnce() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        const auto writtenAtResume = std::make_shared<qsizetype>(-1);
        const auto timedOut = outcomeOf(channel.send(QStringLiteral("get config"), 30ms));
        // This second short request checks the order of steps on a time-out: its caller must find
        // three commands written, so "dba" went out before the caller resumed.
        noteWrittenOnResume(channel.send(QStringLiteral("get config"), 30ms), &transport, writtenAtResume);
        const auto next = outcomeOf(channel.send(QStringLiteral("dba")));

        QTRY_VERIFY_WITH_TIMEOUT(timedOut->done, patience);
        QCOMPARE(timedOut->failure, std::optional<QString>("timed out waiting for \"get config\""));
        QTRY_COMPARE_WITH_TIMEOUT(*writtenAtResume, qsizetype(3), patience);
        QCOMPARE(transport.written(), (QStringList{"get config\n", "get config\n", "dba\n"}));

        // The late end of the timed-out reply is now part of the reply to "dba".
        transport.deliver(QStringLiteral("brightness: 16 (0..31)\r\n> "));
        QTRY_VERIFY_WITH_TIMEOUT(next->done, patience);
        QCOMPARE(next->value, std::optional(QStringList{"brightness: 16 (0..31)"}));
    }

    void replyWinsOverTheTimerWhileTheWriteIsStillPending() {
        ScriptedTransport transport;
        // The write of "id" stays unfinished, so the request has to end on its reply alone.
        transport.setHoldWrites(true);
        DeviceChannel channel(transport, allLong());
        const auto answered = outcomeOf(channel.send(QStringLiteral("id")));
        transport.deliver(QStringLiteral("id\r\nQUORVANE id=A fw=1\r\n> "));
        QTRY_VERIFY_WITH_TIMEOUT(answered->done, patience);
        QCOMPARE(answered->value, std::optional(QStringList{"QUORVANE id=A fw=1"}));

        // The timer already runs while the write is under way.
        const auto silent = outcomeOf(channel.send(QStringLiteral("dba"), 30ms));
        QTRY_VERIFY_WITH_TIMEOUT(silent->done, patience);
        QCOMPARE(silent->failure, std::optional<QString>("timed out waiting for \"dba\""));

        // Writes that fail after their request ended leave the request now in flight alone.
        transport.setHoldWrites(false);
        // This write is not held, whereas those of "id" and "dba" still are. Both fail on the next
        // line, after their requests have ended.
        const auto inFlight = outcomeOf(channel.send(QStringLiteral("led auto")));
        transport.completeHeldWrites(QStringLiteral("broken pipe"));
        transport.deliver(QStringLiteral("led auto\r\n> "));
        QTRY_VERIFY_WITH_TIMEOUT(inFlight->done, patience);
        // The late "broken pipe" must not be pinned on the request that happens to be in flight.
        QCOMPARE(inFlight->failure, std::nullopt);
        QCOMPARE(inFlight->value, std::optional(QStringList{}));
    }

    void failedWriteFailsTheRequestAndSendsTheNext() {
        ScriptedTransport transport;
        transport.setHoldWrites(true);
        DeviceChannel channel(transport, allLong());
        const auto failing = outcomeOf(channel.send(QStringLiteral("id")));
        const auto next = outcomeOf(channel.send(QStringLiteral("dba")));
        transport.answer(QStringLiteral("dba"), {"dba: 44 dBA"});

        // Failing the first write sends the second command within the same call. That new write is
        // held in its turn, which is why the writes are completed once more below.
        transport.completeHeldWrites(QStringLiteral("write failed: broken pipe"));
        QCOMPARE(transport.written(), (QStringList{"id\n", "dba\n"}));
        transport.completeHeldWrites();
        QTRY_VERIFY_WITH_TIMEOUT(failing->done && next->done, patience);
        // The transport's own text becomes the error of the request, without any addition.
        QCOMPARE(failing->failure, std::optional<QString>("write failed: broken pipe"));
        QCOMPARE(next->value, std::optional(QStringList{"dba: 44 dBA"}));
    }

    void writeThatFailsAtOnceFailsEachRequest() {
        ScriptedTransport transport;
        DeviceChannel channel(transport, allLong());
        transport.setWriteFailure(QStringLiteral("no port is open"));
        const auto first = outcomeOf(channel.send(QStringLiteral("id")));
        // The first failure must not stall the queue: this request gets its own attempt and its
        // own error.
        const auto second = outcomeOf(channel.send(QStringLiteral("dba")));
        QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, patience);
        QCOMPARE(first->failure, std::optional<QString>("no port is open"));
        QCOMPARE(second->failure, std::optional<QString>("no port is open"));

        transport.setWriteFailure(std::nullopt);
        transport.setResponder(echoOnly);
        // The same channel works again once writing succeeds, so a failed write does not dispose
        // of it.
        QCOMPARE(settle(channel.send(QStringLiteral("id"))).value, std::optional(QStringList{}));
    }

    void operationTimeOuts_data() {
        QTest::addColumn<ChannelOperation>("operation");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        // Turns a task without a result into one with lines, so that operations of both kinds fit
        // ChannelOperation. The word "completed" then tells a normal ending from an error message.
        const auto ignoring = [](QCoro::Task<> task) -> QCoro::Task<QStringList> {
            co_await task;
            co_return QStringList{QStringLiteral("completed")};
        };
        QTest::newRow("save") << ChannelOperation([=](DeviceChannel& channel) {
            return ignoring(channel.save());
        }) << "save"
                              << "timed out waiting for \"save\"";
        // The short timer does fire here, but sync swallows the error, so the expected text is the
        // word for a normal ending.
        QTest::newRow("sync never fails")
            << ChannelOperation([=](DeviceChannel& channel) { return ignoring(channel.sync()); }) << "sync"
            << "completed";
        // The column "command" picks which timer to shorten and is not the text sent: identify has
        // a timer of its own, yet writes "id", as the message shows.
        QTest::newRow("identify") << ChannelOperation([](DeviceChannel& channel) -> QCoro::Task<QStringList> {
            co_await channel.identify();
            co_return QStringList{};
        }) << "identify"
                                  << "timed out waiting for \"id\"";
        // Operations without a timer of their own use the general one, which "command" selects
        // through the last branch of the test below.
        QTest::newRow("config") << ChannelOperation([](DeviceChannel& channel) -> QCoro::Task<QStringList> {
            co_await channel.config();
            co_return QStringList{};
        }) << "command"
                                << "timed out waiting for \"get config\"";
        QTest::newRow("ledAuto") << ChannelOperation([](DeviceChannel& channel) { return channel.ledAuto(); })
                                 << "command"
                                 << "timed out waiting for \"led auto\"";
    }
    void operationTimeOuts() {
        QFETCH(ChannelOperation, operation);
        QFETCH(QString, command);
        QFETCH(QString, message);
        // Only the timer under test is cut to 30 ms. An operation that used another one would wait
        // 60 s and run past the patience of the test.
        auto timing = allLong();
        if (command == "save") {
            timing.save = 30ms;
        } else if (command == "sync") {
            timing.sync = 30ms;
        } else if (command == "identify") {
            timing.identify = 30ms;
        } else {
            timing.command = 30ms;
        }
        ScriptedTransport transport;
        DeviceChannel channel(transport, timing);
        const auto outcome = outcomeOf(operation(channel));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, patience);
        QCOMPARE(outcome->failure.value_or(outcome->value->join(u' ')), message);
    }

    void identify() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        // The identity stands on the second line, so the channel has to search the reply instead
        // of reading its first line.
        transport.answer(QStringLiteral("id"),
                         {"Quorvane sound level indicator", "QUORVANE id=E66038B713578C2A fw=1.0.1"});
        const auto identity = settle(channel.identify());
        QCOMPARE(identity.value, std::optional(DeviceIdentity{"E66038B713578C2A", "1.0.1"}));

        // A line of the same shape, but with the name in lower case, is refused.
        transport.answer(QStringLiteral("id"), {"quorvane id=1 fw=2"});
        QCOMPARE(settle(channel.identify()).failure, std::optional<QString>("not a Quorvane device"));
    }

    void batteryAndLevel() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        transport.answer(QStringLiteral("battery"), {"battery: 3.914 V, 78.5 %, discharging"});
        transport.answer(QStringLiteral("dba"), {"dba: warming up..."});
        QCOMPARE(settle(channel.battery()).value, std::optional(BatteryStatus{true, 3.914, 78.5, false}));
        // The outer optional says that the task completed, the inner one is empty because the
        // device has no level yet. Using std::in_place builds just that, where std::nullopt would
        // mean that there was no result at all.
        QCOMPARE(settle(channel.dba()).value, std::optional<std::optional<double>>(std::in_place));
        transport.answer(QStringLiteral("dba"), {"dba: -3.5 dBA"});
        // A negative level is a valid reading, and here both optionals hold a value.
        QCOMPARE(settle(channel.dba()).value, std::optional<std::optional<double>>(-3.5));
    }

    void configOfTheUsualReply() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        transport.answer(QStringLiteral("get config"), usualConfigLines);
        const auto readout = settle(channel.config());
        // Shows the channel's error if there is no readout, and leaves the test before the value
        // is dereferenced.
        QVERIFY2(readout.value, qPrintable(readout.failure.value_or("")));
        QCOMPARE(readout.value->config,
                 (DeviceConfig{60.0, 70.0, 80.0, "#00FF00", "#FF5A00", "#FF0000", "#FF00FF", 16, 36, 0.10}));
        // The ranges in the reply, 0..31, 1..64 and 0.01..1.00, give the same limits as the
        // defaults.
        QCOMPARE(readout.value->limits, defaultLimits());
        QCOMPARE(readout.value->order, allConfigFields());
    }

    void configWithoutMaxColourRepeatsRedLast() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        auto lines = usualConfigLines;
        // Same line as before without its max color, which the channel must accept rather than
        // report as missing.
        lines[1] = QStringLiteral("colors: green=#00FF00 orange=#FF5A00 red=#FF0000");
        lines[2] = QStringLiteral("brightness: 20 (0..63)");
        transport.answer(QStringLiteral("get config"), lines);
        const auto readout = settle(channel.config());
        QVERIFY2(readout.value, qPrintable(readout.failure.value_or("")));
        // Red stands in for the absent color.
        QCOMPARE(readout.value->config.colorMax, QString("#FF0000"));
        // The filled-in field goes to the end of the order, after the fields that the reply really
        // contained, and the count stays complete.
        QCOMPARE(readout.value->order.last(), ConfigField::ColorMax);
        QCOMPARE(readout.value->order.size(), allConfigFields().size());
        // The upper limit comes from the reply's "(0..63)" and not from the defaults.
        QCOMPARE(readout.value->limits.brightnessMax, 63);
    }

    void incompleteConfigNamesWhatIsMissing() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        // The brightness range starts at 1 instead of 0, so the line is not recognised, and the
        // smoothing line is left out. The error has to name both.
        transport.answer(QStringLiteral("get config"), {usualConfigLines[0], usualConfigLines[1],
                                                        "brightness: 16 (1..31)", usualConfigLines[3]});
        QCOMPARE(settle(channel.config()).failure,
                 std::optional<QString>("incomplete config reply (missing brightness, smoothing)"));
    }

    void commandRefusal_data() {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("one line") << QStringList{"threshold out of range (30..130 dBA)"}
                                  << "threshold out of range (30..130 dBA)";
        QTest::newRow("lines joined by blanks")
            << QStringList{"Usage: set threshold <orange|red|max> <dBA>", "e.g. set threshold red 70"}
            << "Usage: set threshold <orange|red|max> <dBA> e.g. set threshold red 70";
    }
    void commandRefusal() {
        QFETCH(QStringList, reply);
        QFETCH(QString, message);
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        // The value 200 is written with one decimal. It is not checked against a range before
        // sending: the device refuses it, and its words become the error.
        transport.answer(QStringLiteral("set threshold orange 200.0"), reply);
        QCOMPARE(settle(channel.setThreshold(QStringLiteral("orange"), 200)).failure, std::optional(message));
    }

    void commandAcceptance() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        // For a setter, a reply that reports the new value counts as success, and the lines are
        // handed to the caller.
        transport.answer(QStringLiteral("set brightness 20"), {"brightness: 20 (0..31)"});
        QCOMPARE(settle(channel.setBrightness(20)).value,
                 std::optional(QStringList{"brightness: 20 (0..31)"}));
        // `send` itself never applies the rejection test.
        transport.answer(QStringLiteral("frob"), {"unknown command: frob"});
        QCOMPARE(settle(channel.send(QStringLiteral("frob"))).value,
                 std::optional(QStringList{"unknown command: frob"}));
    }

    void save_data() {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("Saved") << QStringList{"Saved"} << std::optional<QString>();
        // One line reading "saved" is enough, in any position and in upper or lower case.
        QTest::newRow("saved among other lines")
            << QStringList{"writing flash", "SAVED"} << std::optional<QString>();
        // Silence is not success: a bare prompt without lines gets an error text made by the
        // channel.
        QTest::newRow("no lines") << QStringList{}
                                  << std::optional<QString>("device did not confirm the save");
        QTest::newRow("save failed") << QStringList{"save failed"} << std::optional<QString>("save failed");
        // "not saved" contains the word but is not equal to it, so the save fails, and both lines
        // are joined by a blank to form the message.
        QTest::newRow("saved must be the whole line")
            << QStringList{"not saved", "flash busy"} << std::optional<QString>("not saved flash busy");
    }
    void save() {
        QFETCH(QStringList, reply);
        QFETCH(std::optional<QString>, error);
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        transport.answer(QStringLiteral("save"), reply);
        const auto outcome = settle(channel.save());
        QCOMPARE(outcome.failure, error);
        // One write only: a save that was not confirmed is not tried again.
        QCOMPARE(transport.written(), QStringList{"save\n"});
    }

    void commandTexts_data() {
        QTest::addColumn<ChannelOperation>("operation");
        QTest::addColumn<QString>("written");
        // Name and value are captured by copy, since the operation runs later, in the test
        // function, when these parameters are gone.
        const auto threshold = [](QString name, double value) {
            return ChannelOperation(
                [=](DeviceChannel& channel) { return channel.setThreshold(name, value); });
        };
        const auto smoothing = [](double value) {
            return ChannelOperation([=](DeviceChannel& channel) { return channel.setSmoothing(value); });
        };
        // 5.25 has an exact binary form and is a true tie. It must go up to 5.3, where rounding
        // ties to even would give 5.2.
        QTest::newRow("threshold half goes up") << threshold("orange", 5.25) << "set threshold orange 5.3\n";
        QTest::newRow("threshold whole number") << threshold("red", 72) << "set threshold red 72.0\n";
        QTest::newRow("threshold as given") << threshold("max", 65.5) << "set threshold max 65.5\n";
        // Another exact tie: 0.125 becomes 0.13 and not 0.12.
        QTest::newRow("smoothing half goes up") << smoothing(0.125) << "set smoothing 0.13\n";
        // The double nearest to 0.145 lies slightly below it, so this is no tie and the result is
        // 0.14.
        QTest::newRow("smoothing held below the half") << smoothing(0.145) << "set smoothing 0.14\n";
        QTest::newRow("smoothing padded") << smoothing(0.1) << "set smoothing 0.10\n";
        // Brightness is sent as a whole number although the setter accepts a fraction: 16.5 goes
        // up to 17.
        QTest::newRow("brightness half goes up")
            << ChannelOperation([](DeviceChannel& channel) { return channel.setBrightness(16.5); })
            << "set brightness 17\n";
        QTest::newRow("averaging rounded")
            << ChannelOperation([](DeviceChannel& channel) { return channel.setAveraging(35.4); })
            << "set averaging 35\n";
        // A value that is not a number is not refused here but sent as the text "NaN".
        QTest::newRow("averaging not a number")
            << ChannelOperation([](DeviceChannel& channel) { return channel.setAveraging(std::nan("")); })
            << "set averaging NaN\n";
        // Blanks are cut off, the missing "#" is added and the digits become upper case.
        QTest::newRow("colour normalised")
            << ChannelOperation([](DeviceChannel& channel) { return channel.setColor("max", " ff0000 "); })
            << "set color max #FF0000\n";
        QTest::newRow("led hold normalised")
            << ChannelOperation([](DeviceChannel& channel) { return channel.ledHold("#00ff00"); })
            << "led #00FF00\n";
        QTest::newRow("led auto") << ChannelOperation([](DeviceChannel& channel) {
            return channel.ledAuto();
        }) << "led auto\n";
    }
    void commandTexts() {
        QFETCH(ChannelOperation, operation);
        QFETCH(QString, written);
        ScriptedTransport transport;
        transport.setResponder(echoOnly);
        DeviceChannel channel(transport);
        const auto outcome = settle(operation(channel));
        // The device only echoes, so a reply without lines must count as acceptance for each of
        // these operations.
        QCOMPARE(outcome.failure, std::nullopt);
        QCOMPARE(outcome.value, std::optional(QStringList{}));
        QCOMPARE(transport.written(), QStringList{written});
    }

    void badColourFailsBeforeAnythingIsSent_data() {
        QTest::addColumn<ChannelOperation>("operation");
        // Three digits are not enough, as the short form of a color is not expanded.
        QTest::newRow("setColor") << ChannelOperation(
            [](DeviceChannel& channel) { return channel.setColor("green", "#FFF"); });
        QTest::newRow("ledHold") << ChannelOperation(
            [](DeviceChannel& channel) { return channel.ledHold("#FFF"); });
    }
    void badColourFailsBeforeAnythingIsSent() {
        QFETCH(ChannelOperation, operation);
        ScriptedTransport transport;
        // A command sent by mistake would get an answer, so the test would fail on its comparisons
        // rather than wait for a time-out.
        transport.setResponder(echoOnly);
        DeviceChannel channel(transport);
        QCOMPARE(settle(operation(channel)).failure, std::optional<QString>("not a #RRGGBB color: #FFF"));
        // Nothing was written, so the color is checked before the request reaches the transport.
        QVERIFY(transport.written().isEmpty());
    }

    void syncWritesALoneLineFeedAndSwallowsFailures() {
        ScriptedTransport transport;
        DeviceChannel channel(transport);
        const auto answered = outcomeOf(channel.sync());
        // The empty command leaves just the line feed, enough to make the device show its prompt
        // again.
        QCOMPARE(transport.written(), QStringList{"\n"});
        transport.deliver(QStringLiteral("\r\n> "));
        QTRY_VERIFY_WITH_TIMEOUT(answered->done, patience);
        QCOMPARE(answered->failure, std::nullopt);

        channel.dispose();
        // On a disposed channel a plain send fails, but sync still ends normally, so its callers
        // cannot tell from it whether the device is there.
        const auto afterDispose = settle(channel.sync());
        QVERIFY(afterDispose.done);
        QCOMPARE(afterDispose.failure, std::nullopt);
    }
};

// Provides a QCoreApplication, whose event loop the timers and resumptions need, without requiring
// a display. The moc output is included after it because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(DeviceChannelTest)
#include "DeviceChannelTest.moc"
