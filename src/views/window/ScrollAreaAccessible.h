#pragma once

#include <QAccessibleWidget>

class QAbstractScrollArea;

namespace quorvane {

// What assistive tools learn about a scroll area: its viewport, the containers of its visible scroll
// bars and its visible corner widget, as Qt's own interface says. Unlike Qt's own, it answers a
// child index beyond that list with none: a scroll bar hides whenever the content comes to fit, and a
// reader that counted the children a moment before asks for the last one all the same.
class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // For QAccessible::installFactory: the interface of a QScrollArea, none for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);

private:
    QWidgetList children() const;
};

} // namespace quorvane
