#pragma once

#include "AppUpdateSource.h"
#include "UpdateService.h"

#include <functional>
#include <memory>

namespace quorvane::host {

// Offers the update service's findings to the interface: the check answers the newer version and
// its notes, and installing it downloads, verifies and installs the package, then restarts.
class AppUpdateSourceAdapter : public AppUpdateSource {
public:
    explicit AppUpdateSourceAdapter(std::shared_ptr<UpdateService> service);
    // Makes the service at the first check: it loads the network libraries' plugins and compiles
    // the version grammar, which nothing before the check needs.
    explicit AppUpdateSourceAdapter(std::function<std::shared_ptr<UpdateService>()> makeService);

    QCoro::Task<std::optional<PendingAppUpdate>> check() override;

private:
    std::shared_ptr<UpdateService> service_;
    std::function<std::shared_ptr<UpdateService>()> makeService_;
};

} // namespace quorvane::host
