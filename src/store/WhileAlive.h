#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvane {

// Thrown out of a step whose owner was destroyed while the step waited. The coroutine that runs
// the steps catches it once, at its top, and ends there without touching the owner.
struct OwnerGone {};

// `step`, except that it ends in `OwnerGone` in place of its own outcome when `owner` went away
// meanwhile: one guard for a whole procedure instead of a check after every wait.
template <typename T, typename Owner>
QCoro::Task<T> whileAlive(QPointer<Owner> owner, QCoro::Task<T> step) {
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await std::move(step);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!owner) {
            throw OwnerGone{};
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    } else {
        std::optional<T> result;
        try {
            result.emplace(co_await std::move(step));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!owner) {
            throw OwnerGone{};
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return std::move(*result);
    }
}

} // namespace quorvane
