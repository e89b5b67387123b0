#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

// A newer version of the application, as offered to the user.
struct PendingAppUpdate {
    QString version;
    std::optional<QString> notes; // kept, not shown
    // Downloads and installs the update, then restarts the application; throws Error on failure.
    std::function<QCoro::Task<>()> install;
};

// Where the interface learns of application updates. The host implements it over its update
// service; the interface itself never reaches the network.
class AppUpdateSource {
public:
    virtual ~AppUpdateSource() = default;

    // The newer version that is published, or none; throws Error when the check fails.
    virtual QCoro::Task<std::optional<PendingAppUpdate>> check() = 0;
};

} // namespace quorvane
