/*
 * Drives an event hub through adding, emitting and removing listeners, with counters and string
 * lists captured by reference recording who ran. Adding returns a removal function, which the
 * tests also call twice, during an emit and after the hub is destroyed.
 */
#include "device/EventHub.h"

#include <QStringList>
#include <QTest>

using namespace quorvane;

class EventHubTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void callsListenersInOrderOfAddition() {
        EventHub<QString> hub;
        QStringList calls;
        hub.on([&](const QString& value) { calls << QStringLiteral("a:") + value; });
        hub.on([&](const QString& value) { calls << QStringLiteral("b:") + value; });
        hub.emit(QStringLiteral("x"));
        QCOMPARE(calls, (QStringList{"a:x", "b:x"}));
    }

    void addingTheSameListenerTwiceKeepsOne() {
        EventHub<int> hub;
        int calls = 0;
        // The handle is made once and passed twice, which gives the hub something to recognise;
        // two lambdas cannot be compared.
        const auto listener = EventHub<int>::listener([&](int) { ++calls; });
        const auto removeFirst = hub.on(listener);
        hub.on(listener);
        hub.emit(1);
        QCOMPARE(calls, 1);
        removeFirst();
        hub.emit(2);
        QCOMPARE(calls, 1);
    }

    void removalIsIdempotentAndSafeAfterTheHubIsGone() {
        // Declared outside the block so that it outlives the hub.
        EventHub<int>::Removal removal;
        int calls = 0;
        {
            EventHub<int> hub;
            removal = hub.on([&](int) { ++calls; });
            removal();
            removal();
            hub.emit(1);
            QCOMPARE(hub.size(), std::size_t{0});
        }
        removal();
        QCOMPARE(calls, 0);
    }

    void emitCallsTheListenersPresentWhenItStarts() {
        EventHub<int> hub;
        QStringList calls;
        EventHub<int>::Removal removeSelf;
        // The lambda captures removeSelf by reference because it is assigned only after on
        // returns. The listener added during emit(1) first runs in emit(2).
        removeSelf = hub.on([&](int value) {
            calls << QStringLiteral("self%1").arg(value);
            removeSelf();
            hub.on([&](int later) { calls << QStringLiteral("added%1").arg(later); });
        });
        hub.emit(1);
        QCOMPARE(calls, (QStringList{"self1"}));
        hub.emit(2);
        QCOMPARE(calls, (QStringList{"self1", "added2"}));
    }

    void aThrowingListenerEndsThatEmit() {
        EventHub<int> hub;
        int laterCalls = 0;
        hub.on([](int) { throw std::runtime_error("listener failed"); });
        hub.on([&](int) { ++laterCalls; });
        // The exception passes through emit to its caller, and the listeners after the throwing
        // one are skipped.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, hub.emit(1));
        QCOMPARE(laterCalls, 0);
    }
};

QTEST_GUILESS_MAIN(EventHubTest)
#include "EventHubTest.moc"
