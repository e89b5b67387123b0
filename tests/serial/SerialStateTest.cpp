/*
 * Exercises how SerialState runs commands against its optional port slot and how it treats what
 * they throw. An Error counts as an ordinary failure and later commands still run, while a
 * std::runtime_error poisons the state, so later commands are refused before their body starts. A
 * port placed in the slot by one command stays visible through openPort() until release().
 */
#include "serial/SerialState.h"

#include <QtTest>

#include <stdexcept>

using namespace quorvane;

namespace {

// Sets `ran` to true but not back to false, so the caller must pass it in as false. An empty
// result means that no Error was thrown; other exception types pass through.
QString failureOf(SerialState& state, bool& ran) {
    try {
        state.run([&](std::optional<OpenPort>&) { ran = true; });
    } catch (const Error& error) {
        return error.message();
    }
    return {};
}

} // namespace

class SerialStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expectedFailuresLeaveTheStateUsable() {
        SerialState state;
        QVERIFY_THROWS_EXCEPTION(Error, state.run([](std::optional<OpenPort>&) -> int {
            throw Error(QStringLiteral("no port is open"));
        }));

        bool ran = false;
        QCOMPARE(failureOf(state, ran), QString());
        QVERIFY(ran);
        QVERIFY(!state.isPoisoned());
    }

    void anUnexpectedFaultPoisonsEveryLaterCommand() {
        SerialState state;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, state.run([](std::optional<OpenPort>&) -> int {
            throw std::runtime_error("fault");
        }));
        QVERIFY(state.isPoisoned());

        // The second attempt shows that a refusal does not clear the poison.
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool ran = false;
            QCOMPARE(failureOf(state, ran), QStringLiteral("serial state poisoned"));
            QVERIFY(!ran);
        }
    }

    void commandsSeeTheOnePort() {
        SerialState state;
        state.run([](std::optional<OpenPort>& slot) {
            slot.emplace();
            slot->path = QStringLiteral("/dev/ttyACM0");
        });
        QVERIFY(state.openPort() != nullptr);
        QCOMPARE(state.openPort()->path, QStringLiteral("/dev/ttyACM0"));
        state.release();
        QCOMPARE(state.openPort(), nullptr);
    }
};

QTEST_GUILESS_MAIN(SerialStateTest)
#include "SerialStateTest.moc"
