#pragma once

#include "WindowGeometry.h"
#include "appupdate/ProcessRestart.h"

#include "views/window/MainWindow.h"

#include <QSettings>

#include <optional>

namespace quorvane::app {

// The one window for the life of the program: titled, placed where it was left last time, and
// remembered again when it closes.
class WindowSession {
public:
    // `launch` starts the new program of a restart once the window has closed; the program's
    // starts it detached and ends the event loop.
    WindowSession(QSettings& settings, MainWindowParts parts, RestartStep launch = restartDetached);

    MainWindow& window() { return window_; }
    // Why the stored geometry could not be applied, if it could not.
    const std::optional<QString>& restoreFailure() const { return restoreFailure_; }

    // Restarts into `program`: the window closes as when the user closes it (a held test colour is
    // released first, the geometry is saved), then `program` is launched with `arguments`.
    void restartInto(const QString& program, const QStringList& arguments);

private:
    WindowGeometry geometry_;
    MainWindow window_;
    RestartStep launch_;
    std::optional<QString> restoreFailure_;
};

} // namespace quorvane::app
