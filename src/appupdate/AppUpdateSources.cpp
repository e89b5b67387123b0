#include "ApplicationUpdates.h"

#include "AppUpdateSourceAdapter.h"
#include "UpdateService.h"
#include "UpdateSettings.h"

namespace quorvane::host {

std::shared_ptr<AppUpdateSource> applicationUpdates(RestartStep restart) {
    return std::make_shared<AppUpdateSourceAdapter>([restart = std::move(restart)] {
        return std::make_shared<UpdateService>(UpdateSettings::compiledIn(), restart);
    });
}

} // namespace quorvane::host
