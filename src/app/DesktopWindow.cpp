/*
 * Assembles the window's parts and stages its opening: show() leads to the first frame, and the
 * callback registered before it then builds the interior and adds the cards.
 */
#include "DesktopWindow.h"

#include "serial/DesktopTransport.h"
#include "store/DeviceStore.h"
#include "views/window/AfterFirstFrame.h"
#include "views/window/StandardCards.h"

#include <QSettings>

namespace quorvane::app {

MainWindowParts desktopWindowParts(const CommandLine& options, std::shared_ptr<AppUpdateSource> appUpdates) {
    // The default QSettings finds its storage by the organisation and application names, so both
    // must be set before this runs.
    return MainWindowParts{
        .store = std::make_unique<DeviceStore>(
            createDesktopTransport({.simulated = options.simulated, .extraPorts = options.extraPorts})),
        .appUpdates = std::move(appUpdates),
        .preferenceStore = std::make_unique<QSettings>(),
        .system = SystemPreferences::current(),
    };
}

void addCards(MainWindow& window) {
    addStandardCards(window);
}

void showWithCards(MainWindow& window) {
    afterFirstFrame(window, [&window] {
        window.buildInterior();
        addCards(window);
    });
    window.show();
}

} // namespace quorvane::app
