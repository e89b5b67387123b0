#pragma once

#include <QEvent>

#include <functional>

class QObject;

namespace quorvane {

// A job run on the thread of the object it is posted to, through that object's event queue, which
// must hand it to `run` from its `event`. Qt's queue orders everything the posting thread did
// before `post` before the job, and the posts to one thread among themselves; ThreadSanitizer
// cannot see that ordering inside Qt, which is not built for it, so under it the job says so itself.
class ThreadJob final : public QEvent {
public:
    static void post(QObject& receiver, std::function<void()> job);
    // Runs `event` if it is a job; false otherwise.
    static bool run(QEvent* event);
    static QEvent::Type eventType();

private:
    explicit ThreadJob(std::function<void()> job);

    std::function<void()> job_;
};

// Everything the calling thread did so far happens before what a thread does after `markTakeOver`
// of the same key, once it has seen the hand-over by means Qt keeps to itself (a queued event, the
// end of a thread it waited for). Nothing outside ThreadSanitizer.
void markHandOver(const void* key);
void markTakeOver(const void* key);

} // namespace quorvane
