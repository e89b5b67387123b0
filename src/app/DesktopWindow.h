#pragma once

#include "CommandLine.h"
#include "views/window/MainWindow.h"

#include <memory>

namespace quorvane {
class AppUpdateSource;
}

namespace quorvane::app {

// What the program's window is made of: the store over the transport the options ask for, the
// preferences in the application's settings with the system's language and colour scheme as
// their fallback, and `appUpdates` (null: none offered). Asks the system before any palette of
// ours is set, so call it before the first window.
MainWindowParts desktopWindowParts(const CommandLine& options, std::shared_ptr<AppUpdateSource> appUpdates);

// Puts the four cards and the firmware update overlay, all drawn from the window's store, in place.
void addCards(MainWindow& window);

// Shows the window as the program opens it: its first frame is the splash alone, and the cards
// (and the interior, if the window waits with it) are put in place once that frame is painted,
// while the splash still covers them.
void showWithCards(MainWindow& window);

} // namespace quorvane::app
