/*
 * Gives a push button its style classes by variant, a click on Enter while it has the keyboard,
 * and a pointer that follows its enabled state. The constructor sets up all three; later
 * setVariant restyles it and changeEvent updates the pointer.
 */
#include "Button.h"

#include "PressOnEnter.h"
#include "ViewHelpers.h"

#include <QEvent>

namespace quorvane {

namespace {

QString classesOf(Button::Variant variant) {
    switch (variant) {
    case Button::Variant::Primary:
        return QStringLiteral("btn btn-primary");
    case Button::Variant::Danger:
        return QStringLiteral("btn btn-danger");
    case Button::Variant::Default:
        break;
    }
    return QStringLiteral("btn btn-default");
}

} // namespace

Button::Button(const QString& label, Variant variant, QWidget* parent)
    : QPushButton(label, parent)
    , variant_(variant) {
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    // The filter makes the button its parent, so it is deleted with it.
    new PressOnEnter(*this);
    setStyleClass(this, classesOf(variant_));
    updatePointer();
}

void Button::setVariant(Variant variant) {
    variant_ = variant;
    setStyleClass(this, classesOf(variant_));
}

void Button::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // Qt also sends this when an ancestor is enabled or disabled, so the pointer follows that too.
    if (event->type() == QEvent::EnabledChange) {
        updatePointer();
    }
}

void Button::updatePointer() {
    if (isEnabled()) {
        unsetCursor();
    } else {
        setCursor(Qt::ForbiddenCursor);
    }
}

} // namespace quorvane
