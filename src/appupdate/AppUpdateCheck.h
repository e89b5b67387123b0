#pragma once

#include "AppUpdateSource.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace quorvane {

// Asks `source` once for a newer application version. Without a source (no desktop host to ask)
// there is none. Never throws: a failed check writes "app update check failed: <error>" to
// standard error and answers none, so the user sees nothing.
QCoro::Task<std::optional<PendingAppUpdate>> checkAppUpdate(std::shared_ptr<AppUpdateSource> source);

} // namespace quorvane
