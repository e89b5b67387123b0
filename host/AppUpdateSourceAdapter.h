#pragma once

#include "AppUpdateSource.h"
#include "UpdateService.h"

#include <memory>

namespace quorvane::host {

// Offers the update service's findings to the interface: the check answers the newer version and
// its notes, and installing it downloads, verifies and installs the package, then restarts.
class AppUpdateSourceAdapter : public AppUpdateSource {
public:
    explicit AppUpdateSourceAdapter(std::shared_ptr<UpdateService> service);

    QCoro::Task<std::optional<PendingAppUpdate>> check() override;

private:
    std::shared_ptr<UpdateService> service_;
};

} // namespace quorvane::host
