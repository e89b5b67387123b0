#include "AppUpdateSourceAdapter.h"

#include <utility>

namespace quorvane {
namespace {

// The service and the update are parameters, so the coroutine frame keeps them for as long as
// the installation runs.
QCoro::Task<> installAndRestart(std::shared_ptr<AppUpdateService> service, AvailableUpdate update) {
    co_await service->downloadAndInstall(std::move(update));
    service->restart();
}

} // namespace

AppUpdateSourceAdapter::AppUpdateSourceAdapter(std::shared_ptr<AppUpdateService> service)
    : service_(std::move(service)) {
}

AppUpdateSourceAdapter::AppUpdateSourceAdapter(std::function<std::shared_ptr<AppUpdateService>()> makeService)
    : makeService_(std::move(makeService)) {
}

QCoro::Task<std::optional<PendingAppUpdate>> AppUpdateSourceAdapter::check() {
    if (!service_) {
        service_ = makeService_();
    }
    // Held by the frame: the adapter may be gone before the answer comes.
    const std::shared_ptr<AppUpdateService> service = service_;
    const std::optional<AvailableUpdate> found = co_await service->check();
    if (!found) {
        co_return std::nullopt;
    }
    co_return PendingAppUpdate{
        .version = found->version,
        .notes = found->notes,
        .install = [service, update = *found] { return installAndRestart(service, update); },
    };
}

} // namespace quorvane
