/*
 * Stores a window's geometry as a byte array in the settings, under a key that restore and save
 * both derive from the object name.
 */
#include "WindowGeometry.h"

#include <QSettings>
#include <QWidget>

namespace quorvane::app {

WindowGeometry::WindowGeometry(QSettings& settings)
    : settings_(settings) {
}

QString WindowGeometry::keyFor(const QWidget& window) {
    // A window named `main` uses window-state/main/geometry, so the name must be set before
    // restoring and stay the same until saving.
    return QStringLiteral("window-state/%1/geometry").arg(window.objectName());
}

std::optional<QString> WindowGeometry::restore(QWidget& window) const {
    const auto stored = settings_.value(keyFor(window));
    if (!stored.isValid()) {
        return std::nullopt;
    }
    // The type is checked first because toByteArray would also convert a string.
    if (stored.typeId() != QMetaType::QByteArray || !window.restoreGeometry(stored.toByteArray())) {
        return QStringLiteral("the stored geometry of '%1' is unreadable").arg(window.objectName());
    }
    return std::nullopt;
}

void WindowGeometry::save(const QWidget& window) {
    settings_.setValue(keyFor(window), window.saveGeometry());
    // Writes the record out now instead of at some later event loop turn.
    settings_.sync();
}

} // namespace quorvane::app
