#include "FirmwareUpdateOverlayAccessible.h"

#include "FirmwareUpdateOverlay.h"

#include <QLabel>

namespace quorvane {

FirmwareUpdateOverlayAccessible::FirmwareUpdateOverlayAccessible(FirmwareUpdateOverlay* overlay)
    : QAccessibleWidget(overlay, QAccessible::AlertMessage) {
}

QAccessible::State FirmwareUpdateOverlayAccessible::state() const {
    auto state = QAccessibleWidget::state();
    state.modal = true;
    return state;
}

QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
FirmwareUpdateOverlayAccessible::relations(QAccessible::Relation match) const {
    auto found = QAccessibleWidget::relations(match);
    if (match & QAccessible::Labelled) {
        const auto* overlay = static_cast<const FirmwareUpdateOverlay*>(widget());
        if (auto* heading = QAccessible::queryAccessibleInterface(overlay->headingLabel())) {
            found.append({heading, QAccessible::Labelled});
        }
    }
    return found;
}

QAccessibleInterface* FirmwareUpdateOverlayAccessible::create(const QString& className, QObject* object) {
    if (className == QLatin1String(FirmwareUpdateOverlay::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new FirmwareUpdateOverlayAccessible(static_cast<FirmwareUpdateOverlay*>(object));
    }
    return nullptr;
}

} // namespace quorvane
