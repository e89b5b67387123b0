#pragma once

// A main window over a scripted indicator, with its preferences in a file of its own.
#include "ScriptedIndicator.h"

#include "simulator/SimulatedDevice.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/window/MainWindow.h"

#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace quorvane::testing {

inline const QString indicatorPath = QStringLiteral("/dev/ttyACM0");

inline PortInfo indicatorPort(const QString& path, const QString& label) {
    return PortInfo{.path = path, .label = label, .likelyQuorvane = true, .vid = quorvaneVendorId};
}

// Declared before the window it builds, so the scripted indicator outlives the store.
struct WindowRig {
    explicit WindowRig(SystemPreferences system = {.preferredLanguages = {QStringLiteral("en-GB")}},
                       QString firmwarePath = QStringLiteral("/nonexistent/none.qfw"),
                       DeviceStoreTiming timing = quickStoreTiming())
        : system(std::move(system))
        , scripted(std::move(firmwarePath), timing) {
        scripted.transport->listed = {indicatorPort(indicatorPath, QStringLiteral("Quorvane (ACM0)"))};
    }

    std::unique_ptr<QSettings> preferenceStore() const {
        return std::make_unique<QSettings>(folder.filePath(QStringLiteral("preferences.ini")),
                                           QSettings::IniFormat);
    }
    QString backupsRoot() const { return folder.filePath(QStringLiteral("backups")); }
    QString stored(QStringView key) const { return preferenceStore()->value(key.toString()).toString(); }

    // A store on the simulated indicator, its state kept in the rig's folder, quick to warm up
    // and to read the level; for a window that must work with a whole indicator.
    std::unique_ptr<DeviceStore> simulatedStore() const {
        DeviceStoreTiming timing;
        timing.levelPoll = std::chrono::milliseconds(40);
        auto device = std::make_unique<SimulatedDevice>(
            std::make_unique<QSettings>(folder.filePath(QStringLiteral("indicator.ini")),
                                        QSettings::IniFormat),
            SimulatedTiming{.warmUp = std::chrono::milliseconds(50),
                            .installDelay = std::chrono::milliseconds(50)},
            [] { return 0.5; });
        return std::make_unique<DeviceStore>(std::move(device), timing,
                                             QStringLiteral("/nonexistent/none.qfw"));
    }

    // The window, taking the rig's store or `otherStore`; call once.
    std::unique_ptr<MainWindow> makeWindow(std::shared_ptr<AppUpdateSource> appUpdates = nullptr,
                                           std::unique_ptr<DeviceStore> otherStore = nullptr) {
        auto owned = otherStore ? std::move(otherStore) : std::move(scripted.store);
        store = owned.get();
        auto window = std::make_unique<MainWindow>(MainWindowParts{
            .store = std::move(owned),
            .appUpdates = std::move(appUpdates),
            .preferenceStore = preferenceStore(),
            .system = system,
            .splash = splash,
            .interiorAfterFirstFrame = interiorAfterFirstFrame,
            .backupsRoot = backupsRoot(),
        });
        return window;
    }

    QTemporaryDir folder;
    SystemPreferences system;
    // Gone at once unless a test wants it over the window.
    SplashTiming splash{std::chrono::milliseconds(0), std::chrono::milliseconds(1)};
    // As the program starts its window: the splash alone until the first frame.
    bool interiorAfterFirstFrame = false;
    ScriptedStore scripted;
    DeviceStore* store = nullptr;
};

} // namespace quorvane::testing
