#pragma once

#include "AppUpdateSource.h"

#include <QObject>

#include <memory>
#include <optional>

namespace quorvane {

// The application-update offer of one window: checked once after the window first painted,
// installed on request, or dismissed until the next start. Results that arrive after this object
// is gone are dropped.
class AppUpdateState : public QObject {
    Q_OBJECT

public:
    enum class InstallState { Idle, Installing, Failed };
    Q_ENUM(InstallState)

    // A null source means no desktop host: nothing is ever offered.
    explicit AppUpdateState(std::shared_ptr<AppUpdateSource> source, QObject* parent = nullptr);

    const std::optional<PendingAppUpdate>& pending() const { return pending_; }
    InstallState state() const { return state_; }

    // Starts the one check of the run; later calls do nothing.
    void checkOnce();
    // Starts installing the offer, unless there is none, one is already installing, or `blocked`
    // (a firmware update holds the window).
    void install(bool blocked);
    // Withdraws the offer.
    void dismiss();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<AppUpdateSource> source_;
    std::optional<PendingAppUpdate> pending_;
    InstallState state_ = InstallState::Idle;
    bool checkStarted_ = false;
};

} // namespace quorvane
