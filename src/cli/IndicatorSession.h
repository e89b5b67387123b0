#pragma once

#include "CliRequest.h"
#include "ExitStatus.h"
#include "PreparedInput.h"
#include "Printer.h"
#include "ProgressReport.h"
#include "settings/SettingsKeeper.h"
#include "store/DeviceStore.h"
#include "store/FirmwareUpdate.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace quorvane::cli {

// One indicator's run of a command: its own store (and so its own channel and port) with the
// keeper that backs its settings up, connected, the command, and the port closed again. It
// changes the firmware only when the command is `firmware update`.
class IndicatorSession : public QObject {
    Q_OBJECT

public:
    // `request`, `input` and `progress` outlive the session.
    IndicatorSession(QString path, std::unique_ptr<Transport> transport, const CliRequest& request,
                     const PreparedInput& input, Printer printer, ProgressReport& progress);

    // The session outlives the task.
    QCoro::Task<ExitStatus> run();
    // Ctrl-C: the update under way aborts, a monitor stops, and the port closes. Once the
    // indicator installs a new image, the first Ctrl-C is declined: the update goes on to confirm
    // the image, and only a second one stops the waiting.
    void interrupt();
    // Whether a Ctrl-C reached the session, and whether it stopped what the session was doing.
    bool sawInterrupt() const { return interruptsSeen_ > 0; }
    bool tookInterrupt() const { return interrupted_; }
    // What `list --probe --json` learned of the indicator: its "id" and "fw", or the "error"
    // that kept it from answering; empty for any other command.
    const QJsonObject& probe() const { return probe_; }
    // See DeviceStore::transportInUse.
    std::weak_ptr<const Transport> transportInUse() const { return store_.transportInUse(); }

Q_SIGNALS:
    // A Ctrl-C was declined: the next one must reach the session too.
    void interruptDeclined();

private:
    // `list --probe --json`: the results go into the listing rather than onto lines of their own.
    bool probesAsJson() const;
    QCoro::Task<ExitStatus> runCommand();
    QCoro::Task<ExitStatus> info();
    ExitStatus get();
    QCoro::Task<ExitStatus> set();
    QCoro::Task<ExitStatus> save();
    ExitStatus backup();
    QCoro::Task<ExitStatus> restore();
    // True once the store holds the indicator's firmware status (none included); otherwise says why.
    QCoro::Task<bool> readFirmwareStatus();
    QCoro::Task<ExitStatus> firmwareStatus();
    QCoro::Task<ExitStatus> firmwareUpdate();
    QCoro::Task<ExitStatus> monitor();
    QCoro::Task<> pauseUntil(std::chrono::steady_clock::time_point until);

    // The store's error, or `fallback` when it has none.
    ExitStatus fail(ExitStatus status, const QString& fallback);
    void printFields(const QList<ConfigField>& fields);

    QString path_;
    const CliRequest& request_;
    const PreparedInput& input_;
    Printer printer_;
    ProgressReport& progress_;
    DeviceStore store_;
    SettingsKeeper keeper_;
    bool interrupted_ = false;
    int interruptsSeen_ = 0;
    QJsonObject probe_;
    // The firmware update under way, which an interrupt cancels.
    QPointer<FirmwareUpdate> update_;
};

} // namespace quorvane::cli
