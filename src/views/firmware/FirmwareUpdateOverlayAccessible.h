#pragma once

#include <QAccessibleWidget>

namespace quorvane {

class FirmwareUpdateOverlay;

// What assistive tools learn about the update overlay: a modal alert, labelled by its heading.
class FirmwareUpdateOverlayAccessible : public QAccessibleWidget {
public:
    explicit FirmwareUpdateOverlayAccessible(FirmwareUpdateOverlay* overlay);

    QAccessible::State state() const override;
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;

    // For QAccessible::installFactory: the interface of an FirmwareUpdateOverlay, none for anything else.
    static QAccessibleInterface* create(const QString& className, QObject* object);
};

} // namespace quorvane
