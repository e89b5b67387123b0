#pragma once

// An application-update source that the test steers: its check and each installation wait at a
// gate until the test opens it, with or without a failure.

#include "appupdate/AppUpdateSource.h"
#include "device/Error.h"

#include <QString>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane::testing {

// Holds the coroutines that wait on it until `open` resumes them, at once and in order.
class Gate {
public:
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    // Whoever still waits is let go with a failure, so no coroutine is left suspended for good.
    ~Gate() { open(QStringLiteral("abandoned")); }

    // Lets every waiter go; a non-empty `failure` makes them throw Error with it.
    void open(const QString& failure = {}) {
        failure_ = failure;
        auto waiting = std::exchange(waiters_, {});
        for (const auto waiter : waiting) {
            waiter.resume();
        }
    }

    bool hasWaiters() const { return !waiters_.empty(); }

    auto operator co_await() {
        struct Awaiter {
            Gate& gate;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiter) { gate.waiters_.push_back(waiter); }
            void await_resume() const {
                if (!gate.failure_.isEmpty()) {
                    throw Error(gate.failure_);
                }
            }
        };
        return Awaiter{*this};
    }

private:
    std::vector<std::coroutine_handle<>> waiters_;
    QString failure_;
};

// Passes `gate`; the gate must outlive the wait.
inline QCoro::Task<> passGate(Gate* gate) {
    co_await *gate;
}

class FakeAppUpdateSource : public AppUpdateSource {
public:
    // What the check answers once its gate opens without a failure.
    std::optional<QString> offeredVersion = QStringLiteral("1.1.0");
    Gate checkGate;
    Gate installGate;
    int checks = 0;
    // Shared with the offers' install operations, which may outlive this source.
    std::shared_ptr<int> installs = std::make_shared<int>(0);

    QCoro::Task<std::optional<PendingAppUpdate>> check() override {
        ++checks;
        co_await checkGate;
        if (!offeredVersion) {
            co_return std::nullopt;
        }
        co_return PendingAppUpdate{
            .version = *offeredVersion,
            .notes = QStringLiteral("Faster start."),
            .install =
                [installs = installs, gate = &installGate] {
                    ++*installs;
                    return passGate(gate);
                },
        };
    }
};

} // namespace quorvane::testing
