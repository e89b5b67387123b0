#include "FocusReturn.h"

#include "Button.h"
#include "Card.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace quorvane {

namespace {

Card* cardHolding(QWidget* widget) {
    for (auto* at = widget; at; at = at->parentWidget()) {
        if (auto* card = qobject_cast<Card*>(at)) {
            return card;
        }
    }
    return nullptr;
}

QWidget* focusCard(Card& card) {
    auto* action = card.mainAction();
    auto* target = canReturnFocusTo(action) ? action : static_cast<QWidget*>(&card);
    target->setFocus(Qt::OtherFocusReason);
    return target;
}

} // namespace

bool canReturnFocusTo(const QWidget* widget) {
    if (!widget || !widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus)) {
        return false;
    }
    const auto* button = qobject_cast<const Button*>(widget);
    return !button || button->variant() != Button::Variant::Danger;
}

QWidget* returnFocus(const QPointer<QWidget>& previous, QWidget* window) {
    if (canReturnFocusTo(previous)) {
        previous->setFocus(Qt::OtherFocusReason);
        return previous;
    }
    if (auto* card = cardHolding(previous); card && card->isVisible()) {
        return focusCard(*card);
    }
    if (!window) {
        return nullptr;
    }
    // Nothing of a card held the keyboard: the first card, top to bottom, with a main action to
    // take it, else the first card.
    auto cards = window->findChildren<Card*>();
    cards.removeIf([](const Card* card) { return !card->isVisible(); });
    std::stable_sort(cards.begin(), cards.end(), [window](const Card* a, const Card* b) {
        return a->mapTo(window, QPoint()).y() < b->mapTo(window, QPoint()).y();
    });
    const auto withAction = std::find_if(
        cards.begin(), cards.end(), [](const Card* card) { return canReturnFocusTo(card->mainAction()); });
    if (withAction != cards.end()) {
        return focusCard(**withAction);
    }
    return cards.isEmpty() ? nullptr : focusCard(*cards.first());
}

CardFocusKeeper::CardFocusKeeper(QWidget& card)
    : card_(&card) {
    auto* focused = card.window()->focusWidget();
    if (focused && (focused == &card || card.isAncestorOf(focused))) {
        focused_ = focused;
    }
}

CardFocusKeeper::~CardFocusKeeper() {
    if (!card_ || !focused_ || canReturnFocusTo(focused_) || !card_->isVisible()) {
        return;
    }
    // What held the keyboard went away (or it was parked on the card): the card's main action, or
    // the card, takes it rather than the next widget of the window.
    if (auto* card = qobject_cast<Card*>(card_.data())) {
        if (focused_ == card_ && !canReturnFocusTo(card->mainAction())) {
            return;
        }
        focusCard(*card);
    }
}

FocusLender::FocusLender(QWidget& holder)
    : QObject(&holder)
    , holder_(holder) {
    connect(qApp, &QApplication::focusChanged, this, &FocusLender::focusMoved);
    holder_.installEventFilter(this);
}

bool FocusLender::holds(const QWidget* widget) const {
    return widget && (widget == &holder_ || holder_.isAncestorOf(widget));
}

void FocusLender::focusMoved(QWidget* from, QWidget* to) {
    if (holds(to) && !holds(from)) {
        lentBy_ = from;
    }
}

bool FocusLender::eventFilter(QObject* watched, QEvent* event) {
    // The hide reaches the holder before Qt moves the keyboard on.
    if (watched == &holder_ && event->type() == QEvent::Hide && !event->spontaneous() &&
        holds(holder_.window()->focusWidget())) {
        QTimer::singleShot(0, this, [this, lentBy = lentBy_] {
            if (holder_.isHidden()) {
                returnFocus(lentBy, holder_.window());
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvane
