#include "AppUpdateSources.h"

namespace quorvane {

// This build leaves updating to the system's package manager: no feed is asked, nothing is
// offered, and the program never replaces itself.
std::shared_ptr<AppUpdateSource> applicationUpdates(RestartStep) {
    return nullptr;
}

} // namespace quorvane
