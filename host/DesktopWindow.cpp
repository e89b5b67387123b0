/*
 * Prepares the main window in two steps: first the parts it is built from, with the device store
 * already joined to its transport, then the panels it shows. The cards and the overlay share the
 * window's one store, so addPanels needs a window that already holds it.
 */
#include "DesktopWindow.h"

#include "ColourTestPanel.h"
#include "ConfigurationPanel.h"
#include "DesktopTransport.h"
#include "DeviceStore.h"
#include "FirmwarePanel.h"
#include "LiveLevelPanel.h"
#include "UpdateOverlay.h"

#include <QSettings>

namespace quorvane::host {

MainWindowParts desktopWindowParts(const CommandLine& options, std::shared_ptr<AppUpdateSource> appUpdates) {
    return MainWindowParts{
        .store = std::make_unique<DeviceStore>(
            createDesktopTransport({.mock = options.mock, .extraPorts = options.extraPorts})),
        .appUpdates = std::move(appUpdates),
        .preferenceStore = std::make_unique<QSettings>(),
        .system = SystemPreferences::current(),
    };
}

void addPanels(MainWindow& window) {
    DeviceStore& store = window.store();
    window.setCards(new LiveLevelPanel(store), new ConfigurationPanel(store), new ColourTestPanel(store),
                    new FirmwarePanel(store));
    window.setUpdateOverlay(new UpdateOverlay(store));
}

} // namespace quorvane::host
