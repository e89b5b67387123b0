#pragma once

#include "device/Error.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace quorvane::testing {

// How long a test waits for a task before it fails: generous, as machines here are shared.
inline constexpr int taskPatience = 30000; // ms

// What a task ended with, filled in on the event loop: wait for `done` with QTRY_VERIFY, then look
// at `value` or `failure`.
template <typename T>
struct TaskOutcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool done = false;
    std::optional<Value> value;
    std::optional<QString> failure; // the message of what the task threw
    ErrorKind failureKind = ErrorKind::Other;

    bool succeeded() const { return done && !failure; }
    // For QVERIFY2: why the task did not succeed.
    QByteArray describe() const {
        return done ? failure.value_or(QString()).toUtf8() : QByteArray("still running");
    }
};

// Starts following `task`; the outcome stays valid for as long as the caller holds it.
template <typename T>
std::shared_ptr<TaskOutcome<T>> outcomeOf(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    auto follow = [](QCoro::Task<T> awaited, std::shared_ptr<TaskOutcome<T>> into) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(awaited);
                into->value = std::monostate{};
            } else {
                into->value = co_await std::move(awaited);
            }
        } catch (...) {
            into->failure = messageOf(std::current_exception());
            into->failureKind = kindOf(std::current_exception());
        }
        into->done = true;
    };
    // The coroutine frame outlives this handle until it has finished.
    [[maybe_unused]] auto following = follow(std::move(task), outcome);
    return outcome;
}

} // namespace quorvane::testing

// In a test function: runs `task` to its end and binds its value to `name`, failing the test if the
// task failed or did not end within a generous limit.
#define AWAIT(name, task)                                                                                    \
    const auto name##Outcome = ::quorvane::testing::outcomeOf(task);                                         \
    QTRY_VERIFY_WITH_TIMEOUT(name##Outcome->done, ::quorvane::testing::taskPatience);                        \
    QVERIFY2(name##Outcome->succeeded(), name##Outcome->describe());                                         \
    const auto& name = *name##Outcome->value

// In a test function: runs `task` to its end, failing the test if it failed.
#define COMPLETE(task)                                                                                       \
    do {                                                                                                     \
        const auto outcome = ::quorvane::testing::outcomeOf(task);                                           \
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, ::quorvane::testing::taskPatience);                          \
        QVERIFY2(outcome->succeeded(), outcome->describe());                                                 \
    } while (false)
