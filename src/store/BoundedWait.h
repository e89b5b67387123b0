#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

namespace quorvane {

// Waits for `task` or for `bound`, whichever ends first: true when the task ended in time
// (a failure of the task counts as ended). The task goes on by itself after a time-out.
QCoro::Task<bool> finishesWithin(QCoro::Task<> task, std::chrono::milliseconds bound);

} // namespace quorvane
