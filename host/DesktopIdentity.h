#pragma once

#include <QIcon>

namespace quorvane::host {

// The logo the window shows, the same picture the installed icons are drawn from.
QIcon applicationIcon();

// Ties the running application to its desktop entry (so the dock groups its window with the
// launcher) and gives every window the application's icon. Needs a QGuiApplication.
void applyDesktopIdentity();

} // namespace quorvane::host
