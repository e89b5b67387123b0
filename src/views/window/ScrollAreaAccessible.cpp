/*
 * Reports a scroll area's visible parts to assistive tools from one list, which children() builds
 * afresh at each call. Counting, lookup by index, finding an index and hit testing all read that
 * list, so they agree as long as no bar or corner widget shows or hides in between.
 */
#include "ScrollAreaAccessible.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>

namespace quorvane {

ScrollAreaAccessible::ScrollAreaAccessible(QAbstractScrollArea* area)
    : QAccessibleWidget(area, QAccessible::Client) {
}

QWidgetList ScrollAreaAccessible::children() const {
    QWidgetList found;
    const auto* area = static_cast<const QAbstractScrollArea*>(widget());
    if (!area) {
        return found;
    }
    if (auto* viewport = area->viewport()) {
        found.append(viewport);
    }
    // Each visible bar shows through the container that holds it.
    for (const auto* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        if (bar && bar->isVisible() && bar->parentWidget()) {
            found.append(bar->parentWidget());
        }
    }
    if (auto* corner = area->cornerWidget(); corner && corner->isVisible()) {
        found.append(corner);
    }
    return found;
}

int ScrollAreaAccessible::childCount() const {
    return static_cast<int>(children().size());
}

QAccessibleInterface* ScrollAreaAccessible::child(int index) const {
    const auto found = children();
    // With the viewport and one visible bar, index 1 is the bar's container. Once that bar hides,
    // the list holds one entry and index 1 gives null.
    if (index < 0 || index >= found.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(found.at(index));
}

int ScrollAreaAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || !child->object()) {
        return -1;
    }
    // An object that is no widget casts to null, which the list never holds, so the answer is -1
    // as well.
    return static_cast<int>(children().indexOf(qobject_cast<QWidget*>(child->object())));
}

QAccessibleInterface* ScrollAreaAccessible::childAt(int x, int y) const {
    const auto* area = widget();
    if (!area || !area->isVisible()) {
        return nullptr;
    }
    // The viewport, the bar containers and the corner widget all sit directly in the area.
    const QPoint point = area->mapFromGlobal(QPoint(x, y));
    for (auto* child : children()) {
        if (child->isVisible() && child->geometry().contains(point)) {
            return QAccessible::queryAccessibleInterface(child);
        }
    }
    return nullptr;
}

QAccessibleInterface* ScrollAreaAccessible::create(const QString& className, QObject* object) {
    // Qt asks again with the name of each base class, so an object derived from QScrollArea
    // arrives here too if no factory answers for its own class.
    if (className == QLatin1String(QScrollArea::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new ScrollAreaAccessible(static_cast<QScrollArea*>(object));
    }
    return nullptr;
}

} // namespace quorvane
