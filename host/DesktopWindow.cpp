#include "DesktopWindow.h"

#include "ColourTestPanel.h"
#include "ConfigurationPanel.h"
#include "DesktopTransport.h"
#include "DeviceStore.h"
#include "FirmwareFileButton.h"
#include "FirmwarePanel.h"
#include "LiveLevelPanel.h"
#include "SettingsFileBar.h"
#include "UpdateOverlay.h"

#include <QSettings>
#include <QVBoxLayout>

namespace quorvane::host {

MainWindowParts desktopWindowParts(const CommandLine& options, std::shared_ptr<AppUpdateSource> appUpdates) {
    return MainWindowParts{
        .store = std::make_unique<DeviceStore>(createDesktopTransport(options)),
        .appUpdates = std::move(appUpdates),
        .preferenceStore = std::make_unique<QSettings>(),
        .system = SystemPreferences::current(),
    };
}

void addPanels(MainWindow& window) {
    DeviceStore& store = window.store();
    auto* configuration = new ConfigurationPanel(store);
    auto* settingsFiles = new SettingsFileBar(store, window.settingsKeeper());
    configuration->addHeadAction(settingsFiles);
    configuration->bodyLayout()->insertWidget(0, settingsFiles->statusLine());
    window.setCards(new LiveLevelPanel(store), configuration, new ColourTestPanel(store),
                    new FirmwarePanel(store));
    window.setUpdateOverlay(new UpdateOverlay(store));
}

} // namespace quorvane::host
