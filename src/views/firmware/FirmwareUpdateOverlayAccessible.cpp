#include "UpdateOverlayAccessible.h"

#include "UpdateOverlay.h"

#include <QLabel>

namespace quorvane {

UpdateOverlayAccessible::UpdateOverlayAccessible(UpdateOverlay* overlay)
    : QAccessibleWidget(overlay, QAccessible::AlertMessage) {
}

QAccessible::State UpdateOverlayAccessible::state() const {
    auto state = QAccessibleWidget::state();
    state.modal = true;
    return state;
}

QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
UpdateOverlayAccessible::relations(QAccessible::Relation match) const {
    auto found = QAccessibleWidget::relations(match);
    if (match & QAccessible::Labelled) {
        const auto* overlay = static_cast<const UpdateOverlay*>(widget());
        if (auto* heading = QAccessible::queryAccessibleInterface(overlay->headingLabel())) {
            found.append({heading, QAccessible::Labelled});
        }
    }
    return found;
}

QAccessibleInterface* UpdateOverlayAccessible::create(const QString& className, QObject* object) {
    if (className == QLatin1String(UpdateOverlay::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new UpdateOverlayAccessible(static_cast<UpdateOverlay*>(object));
    }
    return nullptr;
}

} // namespace quorvane
