#pragma once

#include <QString>

#include <optional>

class QSettings;
class QWidget;

namespace quorvane::app {

// Keeps a window's size, position, maximised and full-screen state from one run to the next,
// one record per window name.
class WindowGeometry {
public:
    explicit WindowGeometry(QSettings& settings);

    // Restores what was saved for this window; nothing saved leaves the window as it is.
    // Returns why a stored record could not be applied.
    std::optional<QString> restore(QWidget& window) const;
    void save(const QWidget& window);

private:
    static QString keyFor(const QWidget& window);

    QSettings& settings_;
};

} // namespace quorvane::app
