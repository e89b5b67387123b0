#pragma once

#include <QIcon>

namespace quorvane::app {

// The logo the window shows, the same picture the installed icons are drawn from.
QIcon applicationIcon();

// Ties the running application to its desktop entry (so the dock groups its window with the
// launcher). Needs a QGuiApplication, before the first window is shown.
void applyDesktopEntry();

// Gives every window, also one already shown, the application's icon. Needs a QGuiApplication.
void applyApplicationIcon();

} // namespace quorvane::app
