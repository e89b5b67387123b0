#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvane {

// Thrown out of a step whose owner was destroyed while the step waited. The coroutine that runs
// the steps catches it once, at its top, and ends there without touching the owner.
struct OwnerGone {};

// `step`, except that it ends in `OwnerGone` in place of its own outcome when `owner` went away
// meanwhile: one guard for a whole procedure instead of a check after every wait.
template <typename T, typename Owner>
QCoro::Task<T> whileAlive(QPointer<Owner> owner, QCoro::Task<T> step) {
    constexpr bool nothing = std::is_void_v<T>;
    std::optional<std::conditional_t<nothing, std::monostate, T>> result;
    std::exception_ptr failure;
    try {
        if constexpr (nothing) {
            co_await std::move(step);
            result.emplace();
        } else {
            result.emplace(co_await std::move(step));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!owner) {
        throw OwnerGone{};
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if constexpr (!nothing) {
        co_return std::move(*result);
    }
}

} // namespace quorvane
