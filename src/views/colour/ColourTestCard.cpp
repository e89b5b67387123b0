#include "ColourTestCard.h"

#include "ColourPicker.h"
#include "ColourPickerField.h"
#include "store/DeviceStore.h"
#include "views/i18n/Messages.h"
#include "views/style/Style.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quorvane {

ColourTestCard::ColourTestCard(DeviceStore& store, ColourTestTiming timing, QWidget* parent)
    : Card(message("colourTest"), parent)
    , store_(&store)
    , colour_(QStringLiteral("#FFFFFF"))
    , picker_(new ColourPicker(colour_, body())) {
    setObjectName(QStringLiteral("colourTestPanel"));
    sendTimer_.setSingleShot(true);
    // A coarse timer may fire a little early, which would let two colours through too close.
    sendTimer_.setTimerType(Qt::PreciseTimer);
    sendTimer_.setInterval(timing.throttle);
    connect(&sendTimer_, &QTimer::timeout, this, &ColourTestCard::sendPending);

    // The picker's ring may overflow its field; the field itself lines up with the card's text.
    auto* layout = bodyLayout();
    const auto margins = layout->contentsMargins();
    layout->setContentsMargins(margins.left() - ColourPickerField::ringOverflow, margins.top(),
                               margins.right(), margins.bottom());
    layout->addWidget(picker_, 0, Qt::AlignLeft);
    connect(picker_, &ColourPicker::colourPicked, this, &ColourTestCard::take);
}

ColourTestCard::~ColourTestCard() {
    sendTimer_.stop();
    pending_.reset();
    watchPresses(false);
}

bool ColourTestCard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watchingPresses_) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // A press reaches the window first and then each widget up the parent chain; judge it by
        // the widgets that receive it.
        if (watched->isWidgetType() && !isInside(watched, press->globalPosition())) {
            releaseLight();
        }
    }
    return Card::eventFilter(watched, event);
}

void ColourTestCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        setTitle(message("colourTest"));
    }
    Card::changeEvent(event);
}

void ColourTestCard::take(const QString& colour) {
    colour_ = colour;
    picker_->setColour(colour);
    if (!store_ || store_->state() != ConnectionState::Connected) {
        return;
    }
    pending_ = colour;
    watchPresses(true);
    if (!sendTimer_.isActive()) {
        sendTimer_.start();
    }
}

void ColourTestCard::sendPending() {
    if (!pending_ || !store_) {
        return;
    }
    const auto colour = *pending_;
    pending_.reset();
    // Not waited for: the store reports a failure in its banner, and later colours still go out.
    store_->holdColor(colour);
}

void ColourTestCard::releaseLight() {
    sendTimer_.stop();
    pending_.reset();
    watchPresses(false);
    if (store_) {
        store_->resumeLive();
    }
}

void ColourTestCard::watchPresses(bool watch) {
    if (watch == watchingPresses_) {
        return;
    }
    watchingPresses_ = watch;
    if (watch) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool ColourTestCard::isInside(QObject* receiver, const QPointF& globalPosition) const {
    // The card's own widgets, and windows they opened (a context menu of the hexadecimal box).
    for (auto* widget = static_cast<QWidget*>(receiver); widget; widget = widget->parentWidget()) {
        if (widget == this) {
            return true;
        }
    }
    // A press inside the card that the card did not take travels on to the widgets around it.
    const auto* receiverWidget = static_cast<QWidget*>(receiver);
    return receiverWidget->window() == window() &&
           visibleRegion().contains(mapFromGlobal(globalPosition).toPoint());
}

} // namespace quorvane
