/*
 * Filters a button's events so that Return or Enter clicks it; the filter is the button's child
 * and goes with it.
 */
#include "PressOnEnter.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace quorvane {

PressOnEnter::PressOnEnter(QAbstractButton& button)
    : QObject(&button)
    , button_(button) {
    button_.installEventFilter(this);
}

bool PressOnEnter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &button_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries the keypad modifier, so that one is ignored. Skipping auto-repeat
        // makes a held key click once.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !key->isAutoRepeat() &&
            button_.isEnabled()) {
            button_.click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvane
