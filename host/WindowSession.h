#pragma once

#include "WindowGeometry.h"

#include "MainWindow.h"

#include <QSettings>

#include <optional>

namespace quorvane::host {

// The one window for the life of the program: titled, placed where it was left last time, and
// remembered again when it closes.
class WindowSession {
public:
    WindowSession(QSettings& settings, MainWindowParts parts);

    MainWindow& window() { return window_; }
    // Why the stored geometry could not be applied, if it could not.
    const std::optional<QString>& restoreFailure() const { return restoreFailure_; }

private:
    WindowGeometry geometry_;
    MainWindow window_;
    std::optional<QString> restoreFailure_;
};

} // namespace quorvane::host
