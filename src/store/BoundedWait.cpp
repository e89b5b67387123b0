#include "BoundedWait.h"

#include <QCoro/QCoroTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace quorvane {
namespace {

// Shared by the waiter and the two contenders, so that whichever ends last finds it still there.
struct Race {
    std::coroutine_handle<> waiter;
    std::optional<bool> taskFinished;
};

class RaceAwaiter {
public:
    explicit RaceAwaiter(std::shared_ptr<Race> race)
        : race_(std::move(race)) {}
    bool await_ready() const noexcept { return race_->taskFinished.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { race_->waiter = waiter; }
    bool await_resume() const noexcept { return *race_->taskFinished; }

private:
    std::shared_ptr<Race> race_;
};

void settle(const std::shared_ptr<Race>& race, bool taskFinished) {
    if (race->taskFinished) {
        return;
    }
    race->taskFinished = taskFinished;
    if (const auto waiter = std::exchange(race->waiter, {})) {
        waiter.resume();
    }
}

QCoro::Task<> follow(QCoro::Task<> task, std::shared_ptr<Race> race) {
    try {
        co_await std::move(task);
    } catch (...) {
        // Ended all the same.
    }
    settle(race, true);
}

QCoro::Task<> expire(std::chrono::milliseconds bound, std::shared_ptr<Race> race) {
    co_await QCoro::sleepFor(bound);
    settle(race, false);
}

} // namespace

QCoro::Task<bool> finishesWithin(QCoro::Task<> task, std::chrono::milliseconds bound) {
    auto race = std::make_shared<Race>();
    // Both run on by themselves once these handles go.
    [[maybe_unused]] auto following = follow(std::move(task), race);
    [[maybe_unused]] auto expiring = expire(bound, race);
    co_return co_await RaceAwaiter(race);
}

} // namespace quorvane
