#pragma once

#include "FuzzCheck.h"

#include "device/Error.h"
#include "device/ReplyGrammar.h"
#include "firmware/FirmwareStatus.h"
#include "simulator/SimulatedIndicator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace quorvane::fuzz {

// The event loop the simulated indicator replies on, made once per process.
inline void startApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// One store file for the process, emptied before each run; in memory where the system offers it,
// as the indicator syncs the store on every start-up.
inline QSettings& emptyStore() {
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/quorvane-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/quorvane-fuzz-XXXXXX"));
    static QSettings store(dir.filePath(QStringLiteral("store.ini")), QSettings::IniFormat);
    store.clear();
    return store;
}

// A simulated indicator on an open line, with everything it wrote collected.
class SimulatedLine {
public:
    explicit SimulatedLine(QSettings& store)
        : indicator_(store,
                     SimulatedTiming{.warmUp = std::chrono::milliseconds(0),
                                     .installDelay = std::chrono::milliseconds(0)},
                     [] { return 0.5; }) {
        removal_ = indicator_.onOutput([this](const QString& text) { output_ += text; });
        indicator_.open(QStringLiteral("MOCK0"));
    }
    ~SimulatedLine() { removal_(); }
    SimulatedLine(const SimulatedLine&) = delete;
    SimulatedLine& operator=(const SimulatedLine&) = delete;

    SimulatedIndicator& indicator() { return indicator_; }

    // Types `text`, lets the replies arrive and returns them.
    QString type(const QString& text) {
        output_.clear();
        indicator_.write(text);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return std::exchange(output_, {});
    }

    // A command after a fresh start-up (the install reboot may have ended the line), its reply
    // lines without the echo and the prompt.
    QStringList ask(const QString& command) {
        if (!indicator_.isOpen()) {
            indicator_.open(QStringLiteral("MOCK0"));
        }
        const auto text = type(QStringLiteral("\n") + command + u'\n');
        const auto start = text.indexOf(command + QStringLiteral("\r\n"));
        check(start >= 0 && text.endsWith(QStringLiteral("> ")), "a command is echoed and ends in a prompt",
              text);
        QStringList lines;
        for (const auto& line : text.mid(start + command.size()).chopped(2).split(u'\n')) {
            if (!line.trimmed().isEmpty()) {
                lines.append(line.trimmed());
            }
        }
        return lines;
    }

    // Whatever state the indicator is in, its settings and firmware read back within their bounds.
    void checkReadable() {
        indicator_.write(QStringLiteral("\nfw abort\n")); // a transfer in progress swallows echoes
        const auto config = ask(QStringLiteral("get config"));
        ConfigReadout readout;
        try {
            readout = completeConfig(parseConfig(config));
        } catch (const Error& error) {
            fail("the settings read back", error.message() + u'\n' + config.join(u'\n'));
        }
        const auto& c = readout.config;
        check(c.threshOrange >= 30 && c.threshOrange <= 130 && c.threshRed >= 30 && c.threshRed <= 130 &&
                  c.threshMax >= 30 && c.threshMax <= 130,
              "thresholds stay within 30..130", config.join(u'\n'));
        check(c.brightness >= 0 && c.brightness <= 31 && c.averaging >= 1 && c.averaging <= 64 &&
                  c.smoothing >= 0.01 && c.smoothing <= 1,
              "settings stay within their ranges", config.join(u'\n'));

        const auto info = ask(QStringLiteral("fw info"));
        const auto status = parseFirmwareStatus(info);
        check(status && hasBootLine(info), "the firmware status reads back", info.join(u'\n'));
    }

private:
    SimulatedIndicator indicator_;
    QString output_;
    EventHub<QString>::Removal removal_;
};

} // namespace quorvane::fuzz
