/*
 * Joins the compiled-in settings and the restart step into an update source.
 */
#include "AppUpdateSources.h"

#include "AppUpdateService.h"
#include "AppUpdateSettings.h"
#include "AppUpdateSourceAdapter.h"

namespace quorvane {

std::shared_ptr<AppUpdateSource> applicationUpdates(RestartStep restart) {
    // Runs at the first check, so malformed settings throw there and not here.
    return std::make_shared<AppUpdateSourceAdapter>([restart = std::move(restart)] {
        return std::make_shared<AppUpdateService>(AppUpdateSettings::compiledIn(), restart);
    });
}

} // namespace quorvane
