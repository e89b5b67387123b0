#pragma once

#include "AppUpdateService.h"
#include "AppUpdateSource.h"

#include <functional>
#include <memory>

namespace quorvane {

// Offers the update service's findings to the interface: the check answers the newer version and
// its notes, and installing it downloads, verifies and installs the package, then restarts.
class AppUpdateSourceAdapter : public AppUpdateSource {
public:
    explicit AppUpdateSourceAdapter(std::shared_ptr<AppUpdateService> service);
    // Makes the service at the first check: it loads the network libraries' plugins and compiles
    // the version grammar, which nothing before the check needs.
    explicit AppUpdateSourceAdapter(std::function<std::shared_ptr<AppUpdateService>()> makeService);

    QCoro::Task<std::optional<PendingAppUpdate>> check() override;

private:
    std::shared_ptr<AppUpdateService> service_;
    std::function<std::shared_ptr<AppUpdateService>()> makeService_;
};

} // namespace quorvane
