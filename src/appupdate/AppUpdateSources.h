#pragma once

#include "ProcessRestart.h"

#include "AppUpdateSource.h"

#include <memory>

namespace quorvane {

// Where the window learns of newer versions of this program: the signed feed compiled in, or none
// in a build without the self-update (a distribution's package, updated by its package manager).
// `restart` starts the installed version.
std::shared_ptr<AppUpdateSource> applicationUpdates(RestartStep restart);

} // namespace quorvane
