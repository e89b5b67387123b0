#include "WheelNeedsFocus.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace quorvane {
namespace {

// The controls whose value the wheel changes. A scroll bar is the page's own and keeps the wheel.
bool takesTheWheelForItsValue(const QWidget& widget) {
    if (qobject_cast<const QScrollBar*>(&widget)) {
        return false;
    }
    return qobject_cast<const QAbstractSlider*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractItemView*>(&widget);
}

// The control a wheel event over `widget` reaches: itself, or the control it is part of (a spin
// box's line edit, a list's viewport).
const QWidget* controlOf(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (takesTheWheelForItsValue(*widget)) {
            return widget;
        }
        if (widget->isWindow()) {
            break;
        }
    }
    return nullptr;
}

// A wheel over a control with Qt::WheelFocus would give it the focus before anything else sees
// the wheel, so such a control takes the focus from a click or the keyboard alone.
void focusWithoutTheWheel(QWidget& widget) {
    if (takesTheWheelForItsValue(widget) && widget.focusPolicy() == Qt::WheelFocus) {
        widget.setFocusPolicy(Qt::StrongFocus);
    }
}

} // namespace

WheelNeedsFocus::WheelNeedsFocus(QWidget& window)
    : QObject(&window)
    , window_(window) {
    for (auto* widget : window.findChildren<QWidget*>()) {
        focusWithoutTheWheel(*widget);
    }
    qApp->installEventFilter(this);
}

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || (event->type() != QEvent::Wheel && event->type() != QEvent::Polish)) {
        return QObject::eventFilter(watched, event);
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Polish) {
        if (widget->window() == &window_) {
            focusWithoutTheWheel(*widget);
        }
        return QObject::eventFilter(watched, event);
    }
    const auto* control = controlOf(widget);
    if (!control || control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()) ||
        control->window() != &window_) {
        return QObject::eventFilter(watched, event);
    }
    // Not this control's: ignored, the event goes on to the scroll area around it.
    event->ignore();
    return true;
}

} // namespace quorvane
