#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quorvane {

// Whether the keyboard may be handed to `widget` without surprise: it exists, shows, is enabled,
// takes focus by Tab and is not a danger button (two Spaces on "Disconnect" must not disconnect).
bool canReturnFocusTo(const QWidget* widget);

// Gives the keyboard back after something that held it (the update overlay, a banner, a row of the
// card) went away: to `previous` when it can still take it; else to the main action of the card
// that held `previous` (or of the first card of `window` that has one), else to that card itself.
// Never to a danger button. Returns the widget that took the focus, or null.
QWidget* returnFocus(const QPointer<QWidget>& previous, QWidget* window);

// Keeps the keyboard inside a card while the card redraws itself: notes the focused widget on
// construction, and when the redraw hid or disabled it, hands the focus to the card's main action
// or to the card, instead of letting Qt pass it on to the next widget in the window.
class CardFocusKeeper {
public:
    explicit CardFocusKeeper(QWidget& card);
    ~CardFocusKeeper();
    CardFocusKeeper(const CardFocusKeeper&) = delete;
    CardFocusKeeper& operator=(const CardFocusKeeper&) = delete;

private:
    QPointer<QWidget> card_;
    QPointer<QWidget> focused_;
};

// For a strip that the keyboard visits (a banner): remembers where the keyboard came from when it
// entered `holder`, and when `holder` hides while holding it, gives it back there (by
// returnFocus) instead of letting Qt pass it on to the next widget, such as "Disconnect".
class FocusLender : public QObject {
    Q_OBJECT

public:
    explicit FocusLender(QWidget& holder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusMoved(QWidget* from, QWidget* to);
    bool holds(const QWidget* widget) const;

    QWidget& holder_;
    QPointer<QWidget> lentBy_;
};

} // namespace quorvane
