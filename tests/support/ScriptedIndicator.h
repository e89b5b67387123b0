#pragma once

#include "ScriptedTransport.h"
#include "device/NumberForm.h"
#include "firmware/FirmwareImageWriter.h"
#include "store/DeviceStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane::testing {

using namespace std::chrono_literals;

// Intervals short enough to wait for, long enough that every answered command beats them.
inline DeviceStoreTiming quickStoreTiming() {
    DeviceStoreTiming timing;
    timing.levelPoll = 40ms;
    timing.batteryPoll = 40ms;
    timing.portListing = 40ms;
    timing.identify = 300ms;
    timing.reconnectPause = 20ms;
    timing.reconnectDeadline = 400ms;
    timing.closeRelease = 150ms;
    timing.channel.command = 2000ms;
    timing.channel.sync = 300ms;
    timing.channel.firmwareData = 500ms;
    timing.channel.firmwareAbort = 500ms;
    return timing;
}

// What the played indicator says to one command: its lines, or nothing at all.
struct Answer {
    bool silent = false;
    QStringList lines;

    static Answer say(QStringList lines) { return Answer{false, std::move(lines)}; }
    static Answer silence() { return Answer{true, {}}; }
};

// An indicator played by the test on a scripted transport: it answers every command the store
// sends as a real one would, keeps its settings and firmware version, restarts on "fw install",
// and lets a test replace any answer through `override`.
class ScriptedIndicator {
public:
    // Consulted first; none falls back to the usual answer.
    using Override = std::function<std::optional<Answer>(const QString& command)>;

    explicit ScriptedIndicator(ScriptedTransport& transport)
        : transport_(transport) {
        transport_.setResponder([this](const QString& command) { return respond(command); });
    }

    QString id = QStringLiteral("E66038B713578C2A");
    QString runningVersion = QStringLiteral("0.0.9");
    // The version "fw install" boots; none: it keeps the old one.
    std::optional<QString> installs;
    bool comesBack = true;
    int chunkBytes = 1024;
    bool hasFirmwareStatus = true;
    std::chrono::milliseconds rebootDelay = 10ms;
    DeviceConfig settings{60,
                          70,
                          80,
                          QStringLiteral("#00FF00"),
                          QStringLiteral("#FF5A00"),
                          QStringLiteral("#FF0000"),
                          QStringLiteral("#FF0000"),
                          16,
                          36,
                          0.1};
    Override override;
    // Every command the indicator heard, without line feeds.
    QStringList heard;

    // The commands heard, without the polls.
    QStringList heardWithoutPolls() const {
        QStringList commands;
        for (const auto& command : heard) {
            if (command != QStringLiteral("dba") && command != QStringLiteral("battery")) {
                commands.append(command);
            }
        }
        return commands;
    }
    int count(const QString& command) const { return static_cast<int>(heard.count(command)); }

    QStringList configLines() const {
        return {QStringLiteral("thresholds (dBA): orange=%1 red=%2 max=%3")
                    .arg(fixedDecimal(settings.threshOrange, 1), fixedDecimal(settings.threshRed, 1),
                         fixedDecimal(settings.threshMax, 1)),
                QStringLiteral("colors: green=%1 orange=%2 red=%3 max=%4")
                    .arg(settings.colorGreen, settings.colorOrange, settings.colorRed, settings.colorMax),
                QStringLiteral("brightness: %1 (0..31)").arg(settings.brightness),
                QStringLiteral("mic averaging: %1 windows (~1.0 s), range 1..64").arg(settings.averaging),
                QStringLiteral("color smoothing: %1 per cycle (~2.0 s fade), range 0.01..1.00")
                    .arg(fixedDecimal(settings.smoothing, 2))};
    }

private:
    std::optional<QString> respond(const QString& command) {
        heard.append(command);
        std::optional<Answer> answer;
        if (override) {
            answer = override(command);
        }
        if (!answer) {
            answer = usualAnswer(command);
        }
        if (command == QStringLiteral("fw install") && !answer->silent &&
            answer->lines == QStringList{QStringLiteral("fw installing")}) {
            restart();
        }
        if (answer->silent) {
            return std::nullopt;
        }
        return ScriptedTransport::reply(command, answer->lines);
    }

    Answer usualAnswer(const QString& command) {
        const auto words = command.split(u' ', Qt::SkipEmptyParts);
        if (command.isEmpty()) {
            return Answer::say({});
        }
        if (command == QStringLiteral("id")) {
            return Answer::say({QStringLiteral("QUORVANE id=%1 fw=%2").arg(id, runningVersion)});
        }
        if (command == QStringLiteral("get config")) {
            return Answer::say(configLines());
        }
        if (command == QStringLiteral("dba")) {
            return Answer::say({QStringLiteral("dba: 55.5 dBA")});
        }
        if (command == QStringLiteral("battery")) {
            return Answer::say({QStringLiteral("battery: 3.914 V, 78.5 %, discharging")});
        }
        if (command == QStringLiteral("save")) {
            return Answer::say({QStringLiteral("saved")});
        }
        if (words.value(0) == QStringLiteral("led")) {
            return Answer::say({QStringLiteral("led: ") + words.value(1)});
        }
        if (words.value(0) == QStringLiteral("set")) {
            return Answer::say({set(words)});
        }
        if (command == QStringLiteral("fw info")) {
            if (!hasFirmwareStatus) {
                return Answer::say({QStringLiteral("unknown command: \"fw info\" (type 'help')")});
            }
            return Answer::say(
                {QStringLiteral("fw running: version=%1 security=1 size=4000").arg(runningVersion),
                 QStringLiteral("fw state: confirmed trials=0/3"), QStringLiteral("fw golden: none"),
                 QStringLiteral("fw staged: none"),
                 QStringLiteral("fw boot: version=1.0 minsecurity=1 key=development managed=yes "
                                "pending=no chunk=%1")
                     .arg(chunkBytes)});
        }
        if (command == QStringLiteral("fw install")) {
            return Answer::say({QStringLiteral("fw installing")});
        }
        if (words.value(0) == QStringLiteral("fw")) {
            return Answer::say({QStringLiteral("fw ok")});
        }
        return Answer::say({QStringLiteral("unknown command: \"%1\" (type 'help')").arg(command)});
    }

    QString set(const QStringList& words) {
        const auto what = words.value(1);
        const auto name = words.value(2);
        if (what == QStringLiteral("threshold")) {
            const double value = words.value(3).toDouble();
            (name == QStringLiteral("orange") ? settings.threshOrange
             : name == QStringLiteral("red")  ? settings.threshRed
                                              : settings.threshMax) = value;
        } else if (what == QStringLiteral("color")) {
            (name == QStringLiteral("green")    ? settings.colorGreen
             : name == QStringLiteral("orange") ? settings.colorOrange
             : name == QStringLiteral("red")    ? settings.colorRed
                                                : settings.colorMax) = words.value(3);
        } else if (what == QStringLiteral("brightness")) {
            settings.brightness = name.toInt();
        } else if (what == QStringLiteral("averaging")) {
            settings.averaging = name.toInt();
        } else if (what == QStringLiteral("smoothing")) {
            settings.smoothing = name.toDouble();
        }
        return QStringLiteral("ok ('save' to persist)");
    }

    // As the real indicator: the link drops shortly after the answer, and the port is gone until
    // the new firmware is up (for good when it never comes back).
    void restart() {
        QTimer::singleShot(rebootDelay, &timers_, [this] {
            transport_.setOpenFailure(QStringLiteral("cannot open port: No such file or directory"));
            // As a serial port: one already closed by the store reports nothing.
            if (transport_.openedPath()) {
                transport_.signalClosed(QStringLiteral("device is rebooting to install firmware"));
            }
            if (installs) {
                runningVersion = *installs;
            }
            if (comesBack) {
                QTimer::singleShot(rebootDelay, &timers_,
                                   [this] { transport_.setOpenFailure(std::nullopt); });
            }
        });
    }

    ScriptedTransport& transport_;
    // Context of the restart's timers: they stop with the indicator.
    QObject timers_;
};

// A scripted transport whose listing can fail, and which counts its listings. It keeps its own
// list: the base class hands its list out by moving it (QCoro 0.8 moves a member given to
// co_return), so a second listing there would come back empty.
class ListingTransport : public ScriptedTransport {
public:
    QCoro::Task<QList<PortInfo>> listPorts() override {
        ++listings;
        if (listingFailure) {
            throw Error(*listingFailure);
        }
        co_return QList<PortInfo>(listed);
    }

    QList<PortInfo> listed;
    std::optional<QString> listingFailure;
    int listings = 0;
    // Lives exactly as long as the transport; a test watches it through a weak pointer.
    std::shared_ptr<int> token = std::make_shared<int>();
};

// A firmware image of `payloadBytes` in a file of its own, for the store to load as its built-in one.
class ImageFile {
public:
    ImageFile(const QString& version, qsizetype payloadBytes) {
        image_ = parseFirmwareImage(writeFirmwareImage({.version = version, .securityVersion = 1},
                                                       generatedFirmwarePayload(payloadBytes, 7)));
        QFile file(path());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(writeFirmwareImage({.version = version, .securityVersion = 1},
                                          generatedFirmwarePayload(payloadBytes, 7)));
        }
    }
    QString path() const { return dir_.filePath(QStringLiteral("image.qfw")); }
    const FirmwareImage& image() const { return image_; }

private:
    QTemporaryDir dir_;
    FirmwareImage image_;
};

// A store over a scripted indicator. The store owns the transport; `transport` stays valid while
// the store lives.
struct ScriptedStore {
    explicit ScriptedStore(QString firmwarePath = QStringLiteral("/nonexistent/none.qfw"),
                           DeviceStoreTiming timing = quickStoreTiming()) {
        auto owned = std::make_unique<ListingTransport>();
        transport = owned.get();
        indicator = std::make_unique<ScriptedIndicator>(*owned);
        store = std::make_unique<DeviceStore>(std::move(owned), timing, std::move(firmwarePath));
    }
    ScriptedStore(const ScriptedStore&) = delete;
    ScriptedStore& operator=(const ScriptedStore&) = delete;

    // Commands still in flight when the store goes are failed, and their callers resume from the
    // event loop; give them that turn, so no coroutine is left suspended when the test ends.
    ~ScriptedStore() {
        store.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    ListingTransport* transport = nullptr;
    std::unique_ptr<ScriptedIndicator> indicator;
    std::unique_ptr<DeviceStore> store;
};

} // namespace quorvane::testing
