#include "PrivateSessionBus.h"

#include <csignal>

#include <sys/prctl.h>

namespace quorvane::testing {

PrivateSessionBus::PrivateSessionBus() {
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Gone with the test even when the test crashes, and with it what it started.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(patience)) {
        return;
    }
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(patience)) {
    }
    address_ = daemon_.readLine().trimmed();
    if (!address_.isEmpty()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
        // An accessibility bus of the surrounding desktop must not be used instead of ours.
        qunsetenv("AT_SPI_BUS_ADDRESS");
    }
}

PrivateSessionBus::~PrivateSessionBus() {
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(patience)) {
            daemon_.kill();
            daemon_.waitForFinished(patience);
        }
    }
}

} // namespace quorvane::testing
