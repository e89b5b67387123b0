/*
 * Turns a source's check, which may fail by exception, into an answer that callers can await
 * without handling errors.
 */
#include "AppUpdateCheck.h"

#include "device/Error.h"

#include <QtGlobal>

#include <exception>

namespace quorvane {

// Taken by value, so the coroutine frame keeps the source alive while its check is suspended.
QCoro::Task<std::optional<PendingAppUpdate>> checkAppUpdate(std::shared_ptr<AppUpdateSource> source) {
    if (!source) {
        co_return std::nullopt;
    }
    try {
        auto found = co_await source->check();
        co_return found;
    } catch (...) {
        qWarning("app update check failed: %s", qUtf8Printable(messageOf(std::current_exception())));
    }
    co_return std::nullopt;
}

} // namespace quorvane
