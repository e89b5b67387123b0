#include "ThreadJob.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define QUORVANE_TSAN_ANNOTATIONS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVANE_TSAN_ANNOTATIONS 1
#endif
#endif

#ifdef QUORVANE_TSAN_ANNOTATIONS
#include <sanitizer/tsan_interface.h>
#endif

namespace quorvane {

void markHandOver([[maybe_unused]] const void* key) {
#ifdef QUORVANE_TSAN_ANNOTATIONS
    __tsan_release(const_cast<void*>(key));
#endif
}

void markTakeOver([[maybe_unused]] const void* key) {
#ifdef QUORVANE_TSAN_ANNOTATIONS
    __tsan_acquire(const_cast<void*>(key));
#endif
}

ThreadJob::ThreadJob(std::function<void()> job)
    : QEvent(eventType())
    , job_(std::move(job)) {
}

QEvent::Type ThreadJob::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void ThreadJob::post(QObject& receiver, std::function<void()> job) {
    // Made whole before the hand-over: the receiving thread may run it before `postEvent` returns.
    auto* event = new ThreadJob(std::move(job));
    markHandOver(event);
    // Qt keeps each thread's posted events in one list, which grows under a lock of its own; the
    // posts to one thread are ordered by that lock.
    const QThread* const queue = receiver.thread();
    markTakeOver(queue);
    QCoreApplication::postEvent(&receiver, event);
    markHandOver(queue);
}

bool ThreadJob::run(QEvent* event) {
    // Before the event is read at all; any other event never saw a hand-over, and this does nothing.
    markTakeOver(event);
    if (event->type() != eventType()) {
        return false;
    }
    static_cast<ThreadJob*>(event)->job_();
    return true;
}

} // namespace quorvane
