#pragma once

#include "device/EventHub.h"
#include "device/PortInfo.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QSettings;

namespace quorvane {

// The intervals of the simulated indicator; tests shorten them.
struct SimulatedTiming {
    std::chrono::milliseconds warmUp{1500};      // "dba" answers "warming up" this long after an open
    std::chrono::milliseconds installDelay{400}; // from the "fw installing" reply to the loss of the link
};

// Draws uniformly from [0, 1); drives the wandering sound level.
using RandomSource = std::function<double()>;

// A Quorvane indicator made of software: the command interpreter with its settings, its firmware
// slots and the simulated sound level. It takes text as a serial line would and delivers every reply
// later, one piece at a time, on the event loop, as if it came over a wire. Thin adapters put it
// behind a `Transport` or a pseudo-terminal.
class SimulatedIndicator : public QObject {
    Q_OBJECT

public:
    struct Settings {
        double threshOrange = 60;
        double threshRed = 70;
        double threshMax = 80;
        QString colorGreen = QStringLiteral("00FF00"); // six upper-case hex digits, no "#"
        QString colorOrange = QStringLiteral("FF5A00");
        QString colorRed = QStringLiteral("FF0000");
        QString colorMax = QStringLiteral("FF0000");
        int brightness = 16;
        int averaging = 36;
        double smoothing = 0.1;

        friend bool operator==(const Settings&, const Settings&) = default;
    };

    struct FirmwareSlot {
        QString version;
        std::int64_t securityVersion = 0;
        std::int64_t imageSize = 0;

        friend bool operator==(const FirmwareSlot&, const FirmwareSlot&) = default;
    };

    struct FirmwareState {
        std::optional<FirmwareSlot> running = FirmwareSlot{QStringLiteral("0.0.9"), 1, 191932};
        std::optional<FirmwareSlot> golden;
        std::optional<FirmwareSlot> staged;
        QString state = QStringLiteral("confirmed"); // or "trial"
        std::int64_t trials = 0;
        std::int64_t minSecurityVersion = 1;
        bool pending = false;

        friend bool operator==(const FirmwareState&, const FirmwareState&) = default;
    };

    static constexpr auto identifier = "E66038B713578C2A";
    static constexpr int averagingMaximum = 64;
    static constexpr int chunkBytes = 1024;
    static constexpr int maximumTrials = 3;
    static constexpr std::int64_t largestImage = 1044480;
    static constexpr double lowestLevel = 38;
    static constexpr double highestLevel = 95;
    static constexpr auto rebootReason = "device is rebooting to install firmware";

    // `store` keeps the settings and the firmware between runs; it must outlive the indicator.
    // Without a random source the indicator seeds its own generator.
    explicit SimulatedIndicator(QSettings& store, SimulatedTiming timing = {}, RandomSource random = {},
                                QObject* parent = nullptr);

    // "MOCK0" (or no path) starts the indicator up; any other path opens a line on which nothing answers.
    PortInfo open(std::optional<QString> path);
    void close();
    // The cable is pulled: the link ends and the power goes with it, so a restart the indicator
    // had scheduled never happens; an image "fw end" accepted is installed at the next start-up.
    void unplug();
    // From now on a newly installed image does not start: at the start-up that would install it
    // the indicator drops it and goes on running its previous image, as a bootloader reverts.
    void revertInstalls(bool reverting) { revertsInstalls_ = reverting; }
    // Takes text as typed on the line; ignored while the indicator does not listen.
    void write(QString text);
    bool isOpen() const { return open_; }

    // Each piece of output, delivered from the event loop in order of emission.
    EventHub<QString>::Removal onOutput(EventHub<QString>::Callback listener) {
        return output_.on(std::move(listener));
    }
    // The indicator dropped the link by itself (the install reboot), with the reason.
    EventHub<QString>::Removal onDropped(EventHub<QString>::Callback listener) {
        return dropped_.on(std::move(listener));
    }

    // The slot described by the base64 header of "fw begin", or none when it is not an image header.
    static std::optional<FirmwareSlot> readImageHeader(const QString& base64);
    // Seconds that 200 ms colour cycles take to close nine tenths of the way at this smoothing.
    static double fadeSeconds(double smoothing);

private:
    struct Transfer {
        FirmwareSlot image;
        std::int64_t received = 0;
    };

    void bootFirmware();
    void handleLine(const QString& line);
    QString ledReply(const QString& argument) const;
    QString getReply(const QString& argument) const;
    QString setReply(const QStringList& words);
    QString firmwareReply(const QStringList& words);
    QString saveReply();
    QString levelReply();
    QString dataReply(const QStringList& words);
    QString confirmReply();
    void scheduleInstallReboot();

    Settings loadSettings() const;
    FirmwareState loadFirmware() const;
    void storeFirmware();
    QString runningVersion() const;

    void emitText(QString text);
    void emitLines(const QStringList& lines);

    QSettings& store_;
    SimulatedTiming timing_;
    RandomSource random_;
    Settings state_;
    Settings saved_;
    FirmwareState fw_;
    std::optional<Transfer> transfer_;
    QString line_;
    bool open_ = false;
    std::chrono::steady_clock::time_point startedAt_;
    double level_ = 58;
    // Output is tied to the link it was emitted on: pieces still queued when that link ends are lost
    // with it, as bytes on an unplugged wire, instead of turning up on the next link.
    std::uint64_t linkGeneration_ = 0;
    // A scheduled restart belongs to the power-up it was scheduled in.
    std::uint64_t powerCycle_ = 0;
    bool revertsInstalls_ = false;
    EventHub<QString> output_;
    EventHub<QString> dropped_;
};

} // namespace quorvane
