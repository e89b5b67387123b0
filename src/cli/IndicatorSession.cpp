/*
 * Runs one command against one indicator: connect, dispatch on the command, release the indicator,
 * disconnect, and return an exit status. The commands are coroutines that work through store_,
 * which holds the connection, the settings, the draft and the firmware status; results and
 * problems go to the printer. Ctrl-C arrives through interrupt(), which sets a flag that the
 * waiting loops and the final status read, and cancels a running firmware update. A command that
 * changes settings checks them against the connected indicator's limits before it touches the
 * draft.
 */
#include "IndicatorSession.h"

#include "FieldAssignments.h"
#include "FieldText.h"
#include "FirmwareText.h"
#include "device/DeviceChannel.h"
#include "history/LevelCsv.h"
#include "settings/SettingsBackups.h"
#include "settings/SettingsFile.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

namespace quorvane::cli {
namespace {

using namespace std::chrono_literals;

// Begins with a space because run() appends it directly to the store's error message.
const auto accessHint = QStringLiteral(
    " (this account may not open serial ports: install the Quorvane udev rule, see the README, "
    "and plug the indicator in again, or join the dialout group and log in again)");

// The store polls nothing by itself here: every reading is one the command asks for.
DeviceStoreTiming commandLineTiming() {
    DeviceStoreTiming timing;
    timing.polls = false;
    return timing;
}

// The channel is taken by value so that the coroutine holds its own share of it while it is
// suspended; a reference could outlive what it refers to.
QCoro::Task<BatteryStatus> readBattery(std::shared_ptr<DeviceChannel> channel) {
    co_return co_await channel->battery();
}

// An empty result is a valid answer: the indicator has no level yet, which the commands show as
// "warming up".
QCoro::Task<std::optional<double>> readLevel(std::shared_ptr<DeviceChannel> channel) {
    co_return co_await channel->dba();
}

// Only the parts the indicator reports are joined: 87.4 percent, 3.912 volts and not charging give
// "87% 3.91 V not charging".
QString batteryText(const BatteryStatus& battery) {
    if (!battery.present) {
        return QStringLiteral("none");
    }
    QStringList parts;
    if (battery.percent) {
        parts.append(QStringLiteral("%1%").arg(*battery.percent, 0, 'f', 0));
    }
    if (battery.volts) {
        parts.append(QStringLiteral("%1 V").arg(*battery.volts, 0, 'f', 2));
    }
    if (battery.charging) {
        parts.append(*battery.charging ? QStringLiteral("charging") : QStringLiteral("not charging"));
    }
    return parts.join(u' ');
}

// Null stands for a battery that could not be read; a battery that is absent is an object whose
// "present" is false. Single values that were not reported are null inside the object.
QJsonValue batteryJson(const std::optional<BatteryStatus>& battery) {
    if (!battery) {
        return QJsonValue::Null;
    }
    const auto orNull = [](const auto& value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{{QStringLiteral("present"), battery->present},
                       {QStringLiteral("percent"), orNull(battery->percent)},
                       {QStringLiteral("volts"), orNull(battery->volts)},
                       {QStringLiteral("charging"), orNull(battery->charging)}};
}

QJsonObject limitsJson(const DeviceLimits& limits) {
    return {{QStringLiteral("threshMinDba"), limits.threshMinDba},
            {QStringLiteral("threshMaxDba"), limits.threshMaxDba},
            {QStringLiteral("brightnessMax"), limits.brightnessMax},
            {QStringLiteral("averagingMax"), limits.averagingMax},
            {QStringLiteral("smoothingMin"), limits.smoothingMin},
            {QStringLiteral("smoothingMax"), limits.smoothingMax}};
}

// One range is printed for the thresholds, taken from the orange one.
QString limitsText(const DeviceLimits& limits) {
    return QStringLiteral("thresholds %1, brightness %2, averaging %3, smoothing %4")
        .arg(allowedText(ConfigField::ThreshOrange, limits), allowedText(ConfigField::Brightness, limits),
             allowedText(ConfigField::Averaging, limits), allowedText(ConfigField::Smoothing, limits));
}

// Tests whether a value is there, not what it is: a patch that sets brightness to 0 does set it. A
// new field needs its own case, otherwise set() would apply it without echoing it.
bool patchSets(const DeviceConfigPatch& patch, ConfigField field) {
    switch (field) {
    case ConfigField::ThreshOrange:
        return patch.threshOrange.has_value();
    case ConfigField::ThreshRed:
        return patch.threshRed.has_value();
    case ConfigField::ThreshMax:
        return patch.threshMax.has_value();
    case ConfigField::ColorGreen:
        return patch.colorGreen.has_value();
    case ConfigField::ColorOrange:
        return patch.colorOrange.has_value();
    case ConfigField::ColorRed:
        return patch.colorRed.has_value();
    case ConfigField::ColorMax:
        return patch.colorMax.has_value();
    case ConfigField::Brightness:
        return patch.brightness.has_value();
    case ConfigField::Averaging:
        return patch.averaging.has_value();
    case ConfigField::Smoothing:
        return patch.smoothing.has_value();
    }
    return false;
}

// Filtering the full list keeps the order of allConfigFields(), so the echo after set does not
// follow the order in which the fields were typed.
QList<ConfigField> fieldsOf(const DeviceConfigPatch& patch) {
    auto fields = allConfigFields();
    fields.removeIf([&patch](ConfigField field) { return !patchSets(patch, field); });
    return fields;
}

// An update that ended after "fw install" without its confirmation: what the indicator runs now
// and what it will do by itself.
QString unconfirmedText(const QString& version, const QString& previous, const QString& reason) {
    // The three texts go in with one call because the reason is free text: with chained calls a
    // "%2" inside it would be replaced by the version.
    return QStringLiteral(
               "%1: %2 is installed but not confirmed; the indicator runs it on trial and goes back to "
               "%3 by itself after a few restarts unless `quorvanectl firmware update` confirms it")
        .arg(reason, version, previous.isEmpty() ? QStringLiteral("its previous firmware") : previous);
}

// A line for a running image on trial, which nothing confirms by itself.
QString trialHint(const std::optional<FirmwareStatus>& status) {
    if (!status || status->state != TrialState::Trial) {
        return {};
    }
    return QStringLiteral("on trial: %1 is not confirmed; `quorvanectl firmware update` confirms it")
        .arg(status->running.version);
}

} // namespace

// keeper_ is built on store_, and members are initialised in the order of their declaration, so
// store_ has to be declared before it.
IndicatorSession::IndicatorSession(QString path, std::unique_ptr<Transport> transport,
                                   const CliRequest& request, const PreparedInput& input, Printer printer,
                                   ProgressReport& progress)
    : path_(std::move(path))
    , request_(request)
    , input_(input)
    , printer_(std::move(printer))
    , progress_(progress)
    , store_(std::move(transport), commandLineTiming())
    , keeper_(store_, SettingsBackups(SettingsBackups::standardRoot())) {
    // Firmware is to change here only when firmwareUpdate() is asked for, not as a side effect of
    // connecting to read a level.
    store_.setAutomaticUpdates(false);
}

// The counter covers the whole session. If the first Ctrl-C comes before the install is past
// stopping, it cancels at once; if it comes after, it is declined and the second one cancels the
// wait.
void IndicatorSession::interrupt() {
    ++interruptsSeen_;
    if (update_ && update_->pastPointOfNoReturn() && interruptsSeen_ == 1) {
        // Nothing can stop the install now; leaving would only leave the image unconfirmed.
        printer_.problem(
            QStringLiteral("the indicator is installing %1 and restarts into it whatever happens now; "
                           "waiting to confirm it (Ctrl-C again to stop waiting)")
                .arg(update_->image().version));
        Q_EMIT interruptDeclined();
        return;
    }
    // The flag stops nothing by itself. run(), monitor() and pauseUntil() look at it between their
    // steps, so a command in the middle of one exchange finishes that exchange first.
    interrupted_ = true;
    if (update_) {
        update_->cancel();
    }
}

// In this mode run() and runCommand() leave the answer or the error in probe_ and print nothing
// for it.
bool IndicatorSession::probesAsJson() const {
    return request_.command == CliCommand::List && request_.json;
}

QCoro::Task<ExitStatus> IndicatorSession::run() {
    const bool connected = co_await store_.connect(path_);
    if (!connected) {
        auto message = store_.error().value_or(QStringLiteral("no indicator answered"));
        if (store_.errorKind() == ErrorKind::PortAccessDenied) {
            message += accessHint;
        }
        if (probesAsJson()) {
            probe_ = QJsonObject{{QStringLiteral("error"), message}};
        } else {
            printer_.problem(message);
        }
        // A Ctrl-C during the connection attempt counts as an interruption, even though the
        // connection problem has been reported.
        co_return interrupted_ ? ExitStatus::Interrupted : ExitStatus::NoIndicator;
    }
    // This value stands when Ctrl-C came while connecting: the command is not started, but the
    // release and the disconnect below still happen.
    auto status = ExitStatus::Interrupted;
    if (!interrupted_) {
        status = co_await runCommand();
    }
    // The light follows the level again and the port closes, whatever happened.
    co_await store_.releaseForClose();
    co_await store_.disconnect();
    co_return status;
}

QCoro::Task<ExitStatus> IndicatorSession::runCommand() {
    // Reached only with a connected store, which is why the commands dereference its identity and
    // configuration without a test.
    switch (request_.command) {
    case CliCommand::List: {
        const auto& identity = *store_.identity();
        if (probesAsJson()) {
            probe_ = QJsonObject{{QStringLiteral("id"), identity.id}, {QStringLiteral("fw"), identity.fw}};
        } else {
            printer_.line(QStringLiteral("id=%1 fw=%2").arg(identity.id, identity.fw));
        }
        co_return ExitStatus::Success;
    }
    case CliCommand::Info:
        co_return co_await info();
    case CliCommand::Get:
        co_return get();
    case CliCommand::Set:
        co_return co_await set();
    case CliCommand::Save:
        co_return co_await save();
    case CliCommand::Backup:
        co_return backup();
    case CliCommand::Restore:
        co_return co_await restore();
    case CliCommand::FirmwareStatus:
        co_return co_await firmwareStatus();
    case CliCommand::FirmwareUpdate:
        co_return co_await firmwareUpdate();
    case CliCommand::Monitor:
        co_return co_await monitor();
    }
    co_return ExitStatus::BadInput;
}

// The store's own error is preferred because it says more than the fallback. Returning the given
// status lets a caller report and leave in one statement.
ExitStatus IndicatorSession::fail(ExitStatus status, const QString& fallback) {
    printer_.problem(store_.error().value_or(fallback));
    return status;
}

// Reads the store at the time of the call, so after a successful apply() it shows the settings the
// store then holds, not the text the user typed.
void IndicatorSession::printFields(const QList<ConfigField>& fields) {
    const auto& config = *store_.config();
    for (const auto field : fields) {
        printer_.line(configFieldName(field) + QStringLiteral(": ") + fieldValueText(config, field));
    }
}

QCoro::Task<ExitStatus> IndicatorSession::info() {
    // Neither read can fail the command: a missing battery or level is shown as unknown or null
    // and the status remains Success.
    const auto battery = co_await store_.run<BatteryStatus>(readBattery);
    const auto level = co_await store_.run<std::optional<double>>(readLevel);
    // The references are taken after the last suspension in this function, so the store has no
    // chance to change between here and their use.
    const auto& identity = *store_.identity();
    const auto& config = *store_.config();
    const auto decision = decideUpdate(input_.builtIn, store_.firmware());
    const auto updateText = updateDecisionText(decision, input_.builtIn);
    const auto zone = [&config](double dba) { return levelNameText(classifyLevel(dba, config).level); };
    if (request_.json) {
        QJsonValue levelValue = QJsonValue::Null;
        // The outer optional is empty when the read failed, the inner one when there is no level
        // yet. JSON gives null for both; the text output below tells them apart.
        if (level && *level) {
            levelValue =
                QJsonObject{{QStringLiteral("dba"), **level}, {QStringLiteral("zone"), zone(**level)}};
        }
        printer_.json({{QStringLiteral("id"), identity.id},
                       {QStringLiteral("firmware"), firmwareJson(store_.firmware(), input_.builtIn)},
                       {QStringLiteral("fw"), identity.fw},
                       {QStringLiteral("battery"), batteryJson(battery)},
                       {QStringLiteral("level"), levelValue},
                       {QStringLiteral("settings"), settingsJson(config)},
                       {QStringLiteral("limits"), limitsJson(store_.limits())}});
        co_return ExitStatus::Success;
    }
    printer_.line(QStringLiteral("id: ") + identity.id);
    printer_.line(QStringLiteral("firmware: %1 (%2)").arg(identity.fw, updateText));
    if (const auto hint = trialHint(store_.firmware()); !hint.isEmpty()) {
        printer_.line(hint);
    }
    printer_.line(QStringLiteral("battery: ") +
                  (battery ? batteryText(*battery) : QStringLiteral("unknown")));
    if (level && *level) {
        printer_.line(QStringLiteral("level: %1 dBA (%2)").arg(**level, 0, 'f', 1).arg(zone(**level)));
    } else {
        printer_.line(level ? QStringLiteral("level: warming up") : QStringLiteral("level: unknown"));
    }
    printFields(allConfigFields());
    printer_.line(QStringLiteral("limits: ") + limitsText(store_.limits()));
    co_return ExitStatus::Success;
}

ExitStatus IndicatorSession::get() {
    const auto& config = *store_.config();
    // A single field prints as its bare value, which a script can use directly; with --json it
    // keeps its name as the key.
    if (input_.field) {
        if (request_.json) {
            printer_.json({{configFieldName(*input_.field), fieldValueJson(config, *input_.field)}});
        } else {
            printer_.line(fieldValueText(config, *input_.field));
        }
        return ExitStatus::Success;
    }
    if (request_.json) {
        printer_.json(settingsJson(config));
    } else {
        printFields(allConfigFields());
    }
    return ExitStatus::Success;
}

QCoro::Task<ExitStatus> IndicatorSession::set() {
    // Only now are the limits of the connected indicator known. The check covers the patched
    // settings as a whole, and it comes before the draft is changed so that a refusal leaves
    // nothing half applied.
    if (const auto problem = checkAssignments(*store_.config(), input_.patch, store_.limits())) {
        printer_.problem(*problem + QStringLiteral("; nothing was sent"));
        co_return ExitStatus::BadInput;
    }
    store_.updateDraft(input_.patch);
    const bool applied = co_await store_.apply();
    if (!applied) {
        co_return fail(ExitStatus::Failed, QStringLiteral("the indicator refused the settings"));
    }
    if (!request_.quiet) {
        printFields(fieldsOf(input_.patch));
    }
    // The result of save() becomes the result of the command: settings that were applied but could
    // not be saved end in Failed.
    if (request_.save) {
        co_return co_await save();
    }
    co_return ExitStatus::Success;
}

QCoro::Task<ExitStatus> IndicatorSession::save() {
    const bool saved = co_await store_.save();
    if (!saved) {
        co_return fail(ExitStatus::Failed, QStringLiteral("the indicator did not save"));
    }
    if (!request_.quiet) {
        printer_.line(QStringLiteral("saved"));
    }
    co_return ExitStatus::Success;
}

ExitStatus IndicatorSession::backup() {
    // The same record serves the file's content and, for a folder, its name, so the two cannot
    // disagree about the indicator.
    const auto record = keeper_.current(manualReason());
    if (!record) {
        return fail(ExitStatus::Failed, QStringLiteral("the indicator's settings are not known"));
    }
    auto target = input_.backupPath;
    // With several indicators each needs its own file, so the name comes from the indicator's id.
    // Otherwise the path is used exactly as given.
    if (input_.backupIntoFolder) {
        target = SettingsBackups(input_.backupPath).folderOf(record->device.id) + QStringLiteral(".json");
    }
    try {
        writeSettingsFile(target, *record);
    } catch (const Error& failure) {
        printer_.problem(failure.message());
        return ExitStatus::Failed;
    }
    if (!request_.quiet) {
        printer_.line(QStringLiteral("backed up to ") + target);
    }
    return ExitStatus::Success;
}

QCoro::Task<ExitStatus> IndicatorSession::restore() {
    // The command must have been prepared with a record. The file was read before connecting, so
    // only the limits of this particular indicator are left to check.
    const auto& record = *input_.restore;
    if (const auto problem = checkSettings(record.config, store_.limits())) {
        printer_.problem(describe(*problem) + QStringLiteral("; nothing was sent"));
        co_return ExitStatus::BadInput;
    }
    if (!keeper_.loadIntoDraft(record)) {
        co_return fail(ExitStatus::Failed, QStringLiteral("no indicator is connected"));
    }
    // As the window's Save: the draft goes to the indicator, then (with --save) for good.
    const bool applied = co_await store_.apply();
    if (!applied) {
        co_return fail(ExitStatus::Failed, QStringLiteral("the indicator refused the settings"));
    }
    if (!request_.quiet) {
        printer_.line(QStringLiteral("restored the settings of %1").arg(record.device.id));
    }
    if (request_.save) {
        co_return co_await save();
    }
    co_return ExitStatus::Success;
}

// Known and present are different things: after a true result store_.firmware() can still be
// empty, and the callers handle that. On false the problem has already been printed, so they only
// return Failed.
QCoro::Task<bool> IndicatorSession::readFirmwareStatus() {
    // The connection's read may have failed; one more try tells a lost or garbled reply from none.
    if (!store_.firmwareKnown()) {
        co_await store_.refreshFirmware();
    }
    if (!store_.firmwareKnown()) {
        printer_.problem(QStringLiteral("the firmware status could not be read: ") +
                         store_.error().value_or(QStringLiteral("no answer")));
        co_return false;
    }
    co_return true;
}

QCoro::Task<ExitStatus> IndicatorSession::firmwareStatus() {
    if (!co_await readFirmwareStatus()) {
        co_return ExitStatus::Failed;
    }
    const auto& status = store_.firmware();
    if (request_.json) {
        printer_.json(firmwareJson(status, input_.builtIn));
        co_return ExitStatus::Success;
    }
    if (status) {
        printer_.line(QStringLiteral("running: %1 (security %2)")
                          .arg(status->running.present ? status->running.version : QStringLiteral("none"))
                          .arg(status->running.securityVersion));
        printer_.line(QStringLiteral("golden: ") +
                      (status->golden.present ? status->golden.version : QStringLiteral("none")));
        printer_.line(QStringLiteral("state: ") + trialStateName(status->state));
        if (const auto hint = trialHint(status); !hint.isEmpty()) {
            printer_.line(hint);
        }
        printer_.line(QStringLiteral("minimum security version: %1").arg(status->minSecurityVersion));
    } else {
        // Without a status the version from the identity is the one thing that can be said about
        // the running firmware.
        printer_.line(QStringLiteral("running: ") + store_.identity()->fw);
    }
    printer_.line(QStringLiteral("built-in image: ") +
                  (input_.builtIn ? input_.builtIn->version : QStringLiteral("none")));
    printer_.line(QStringLiteral("update: ") +
                  updateDecisionText(decideUpdate(input_.builtIn, status), input_.builtIn));
    co_return ExitStatus::Success;
}

// The order of the tests matters: first that there is an image, then that the status is known,
// then whether this image already runs on trial, and only then the general decision, which leads
// to the install.
QCoro::Task<ExitStatus> IndicatorSession::firmwareUpdate() {
    if (!input_.image) {
        printer_.problem(updateReasonText({UpdateReasonCode::NoBundledImage}));
        co_return ExitStatus::Failed;
    }
    if (!co_await readFirmwareStatus()) {
        co_return ExitStatus::Failed;
    }
    const auto& image = *input_.image;
    const auto& status = store_.firmware();
    // For example, image 1.0.1 while 1.0.1 runs on trial. Without this branch a repeated call
    // would not do what unconfirmedText() and trialHint() promise.
    if (status && status->state == TrialState::Trial && status->running.present &&
        status->running.version == image.version) {
        // Installed before but never confirmed: confirming keeps it, where installing it again
        // would change nothing.
        co_await store_.confirmFirmware();
        // Success is judged by the state the store holds afterwards, since the confirming call
        // gives no result that is used here.
        if (!store_.firmware() || store_.firmware()->state != TrialState::Confirmed) {
            co_return fail(ExitStatus::Failed,
                           QStringLiteral("the indicator did not confirm ") + image.version);
        }
        if (!request_.quiet) {
            printer_.line(QStringLiteral("confirmed %1, which was on trial").arg(image.version));
        }
        co_return ExitStatus::Success;
    }
    const auto decision = decideUpdate(image, status);
    if (decision.kind == UpdateKind::Unavailable || decision.kind == UpdateKind::Refused) {
        printer_.problem(updateReasonText(*decision.reason));
        co_return ExitStatus::Failed;
    }
    // Covers two cases: the same version, where nothing is left to do, and an image older than the
    // running one. Image 1.0.0 on an indicator running 1.0.1 stops with BadInput unless --yes is
    // given; with it, control falls through to the install.
    if (decision.kind == UpdateKind::Current) {
        const auto& running = status->running.version;
        if (compareVersions(image.version, running) == 0) {
            if (!request_.quiet) {
                printer_.line(QStringLiteral("already runs %1").arg(running));
            }
            co_return ExitStatus::Success;
        }
        if (!request_.yes) {
            printer_.problem(
                QStringLiteral("%1 is older than the running %2; add --yes to install it anyway, "
                               "nothing was sent")
                    .arg(image.version, running));
            co_return ExitStatus::BadInput;
        }
    }

    FirmwareUpdate update(store_, image);
    // Through this pointer interrupt() can ask whether the install can still be stopped, and
    // cancel it.
    update_ = &update;
    if (!request_.quiet) {
        const auto prefix = printer_.prefix();
        QObject::connect(
            &update, &FirmwareUpdate::progressed, this,
            [this, prefix](const FirmwareUpdateProgress& progress) { progress_.show(prefix, progress); });
    }
    // Taken before the update runs, because afterwards the store reports the new firmware. It
    // stays empty when nothing is known, and the message then speaks of the previous firmware
    // without a number.
    const auto previous = status && status->running.present ? status->running.version : QString();
    const auto failure = co_await update.run();
    progress_.finish();
    // Singles out the user who stopped waiting after the install could no longer be stopped, with
    // no word of a version the indicator kept. A plain failure message would hide that the new
    // image is on trial.
    if (failure && update.pastPointOfNoReturn() && update.cancelled() && !failure->keptVersion) {
        printer_.problem(unconfirmedText(image.version, previous, failure->reason));
        co_return interrupted_ ? ExitStatus::Interrupted : ExitStatus::Failed;
    }
    if (failure) {
        printer_.problem(failure->reason);
        co_return interrupted_ ? ExitStatus::Interrupted : ExitStatus::Failed;
    }
    // The update's own success is not taken as proof: the version the store reports has to match
    // the image.
    const auto running = store_.firmware() ? store_.firmware()->running.version : QString();
    if (running != image.version) {
        co_return fail(ExitStatus::Failed,
                       QStringLiteral("the indicator runs %1 after the update").arg(running));
    }
    if (!request_.quiet) {
        printer_.line(QStringLiteral("updated to ") + image.version);
    }
    co_return ExitStatus::Success;
}

QCoro::Task<ExitStatus> IndicatorSession::monitor() {
    const auto started = std::chrono::steady_clock::now();
    const auto ended = [this, started] {
        // Without a duration only Ctrl-C or a failed reading ends the loop.
        return interrupted_ ||
               (request_.duration && std::chrono::steady_clock::now() - started >= *request_.duration);
    };
    // With several indicators each CSV row starts with its port, so mixed rows can be told apart;
    // with one the rows carry no extra column.
    const auto csvPrefix = printer_.fleet() ? (printer_.port() + u',').toUtf8() : QByteArray();
    while (!ended()) {
        // Taken before the reading, so the time the reading needs counts as part of the interval:
        // with 1000 ms and a reading of 80 ms about 920 ms are waited. A reading slower than the
        // interval is followed by the next one at once.
        const auto next = std::chrono::steady_clock::now() + request_.interval;
        const auto reading = co_await store_.run<std::optional<double>>(readLevel);
        // A failed read after Ctrl-C is part of stopping and is not reported as a failure.
        if (!reading) {
            if (interrupted_) {
                break;
            }
            co_return fail(ExitStatus::Failed, QStringLiteral("the level could not be read"));
        }
        if (*reading) {
            // The zone is worked out with the settings the store holds at this reading.
            const auto sample = levelSample(QDateTime::currentDateTimeUtc(), **reading, *store_.config());
            if (request_.csv) {
                printer_.raw(csvPrefix + levelCsvLine(sample));
            } else {
                printer_.line(QStringLiteral("%1 %2 dBA %3")
                                  .arg(sample.at.toString(Qt::ISODateWithMs))
                                  .arg(sample.dba, 0, 'f', 1)
                                  .arg(levelNameText(sample.zone)));
            }
        } else if (!request_.csv) {
            printer_.line(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) +
                          QStringLiteral(" warming up"));
        }
        // The readings keep their pace to the end: a duration that ends before the next one is
        // waited out, and no reading follows.
        if (request_.duration && started + *request_.duration <= next) {
            co_await pauseUntil(started + *request_.duration);
            break;
        }
        co_await pauseUntil(next);
    }
    co_return interrupted_ ? ExitStatus::Interrupted : ExitStatus::Success;
}

QCoro::Task<> IndicatorSession::pauseUntil(std::chrono::steady_clock::time_point until) {
    // In short steps, so that Ctrl-C stops a long interval at once. Rounded up, so that the pause
    // never ends before `until` and the loop around it never runs twice in the same instant.
    while (!interrupted_) {
        // With 120.3 ms left the value is 121 and the first sleep takes 50 ms; the rest is
        // measured anew each time, so a late wake-up does not add up. With 0.3 ms left it is 1,
        // where truncation would give 0 and return too early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            break;
        }
        co_await QCoro::sleepFor(std::min(left, std::chrono::milliseconds(50)));
    }
}

} // namespace quorvane::cli
