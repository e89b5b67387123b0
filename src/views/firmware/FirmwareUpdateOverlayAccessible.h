#pragma once

#include <QAccessibleWidget>

namespace quorvane {

class UpdateOverlay;

// What assistive tools learn about the update overlay: a modal alert, labelled by its heading.
class UpdateOverlayAccessible : public QAccessibleWidget {
public:
    explicit UpdateOverlayAccessible(UpdateOverlay* overlay);

    QAccessible::State state() const override;
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;

    // For QAccessible::installFactory: the interface of an UpdateOverlay, none for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);
};

} // namespace quorvane
