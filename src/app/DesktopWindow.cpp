#include "DesktopWindow.h"

#include "AfterFirstFrame.h"
#include "DesktopTransport.h"
#include "DeviceStore.h"
#include "StandardCards.h"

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
    addStandardCards(window);
}

void showWithPanels(MainWindow& window) {
    afterFirstFrame(window, [&window] {
        window.buildInterior();
        addPanels(window);
    });
    window.show();
}

} // namespace quorvane::host
