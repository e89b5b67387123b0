#include "ColourWell.h"

#include "views/style/PressOnEnter.h"
#include "views/style/ViewHelpers.h"

#include <QColorDialog>
#include <QEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace quorvane {

ColourWell::ColourWell(std::chrono::milliseconds flashPhase, QWidget* parent)
    : QPushButton(parent)
    // A preview: it steps with the dome's beat rather than setting one.
    , blinker_(flashPhase, *this, FlashBlinker::Start::Follows) {
    setFixedSize(wellSize);
    setCursor(Qt::PointingHandCursor);
    new PressOnEnter(*this);
    // A blink changes the swatch alone.
    connect(&blinker_, &FlashBlinker::opacityChanged, this, [this] { update(swatchRect()); });
    connect(this, &QPushButton::clicked, this, &ColourWell::openPicker);
}

void ColourWell::setColour(const QColor& colour) {
    if (colour == colour_) {
        return;
    }
    colour_ = colour;
    if (picker_) {
        // Following the field is not the user browsing: nothing is passed back.
        const QSignalBlocker quiet(picker_);
        picker_->setCurrentColor(colour_);
    }
    update();
}

void ColourWell::setBlinking(bool blinking) {
    blinking_ = blinking;
    // A hidden well keeps no timer running.
    blinker_.setBlinking(blinking_ && isVisible());
}

void ColourWell::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    blinker_.setBlinking(blinking_);
}

void ColourWell::hideEvent(QHideEvent* event) {
    QPushButton::hideEvent(event);
    blinker_.setBlinking(false);
}

void ColourWell::openPicker() {
    if (!picker_) {
        picker_ = new QColorDialog(colour_, this);
        picker_->setAttribute(Qt::WA_DeleteOnClose);
        const auto passOn = [this](const QColor& colour) {
            Q_EMIT picked(colour.name(QColor::HexRgb).toUpper());
        };
        connect(picker_, &QColorDialog::currentColorChanged, this, passOn);
        connect(picker_, &QColorDialog::colorSelected, this, passOn);
        connect(picker_, &QDialog::finished, this,
                [this](int result) { Q_EMIT pickerClosed(result == QDialog::Accepted); });
    }
    picker_->open();
}

QRect ColourWell::swatchRect() const {
    return rect().adjusted(inset + 1, inset + 1, -inset - 1, -inset - 1);
}

bool ColourWell::event(QEvent* event) {
    const bool handled = QPushButton::event(event);
    // Enabled, the well covers every pixel it owns, so its blinking repaints nothing behind it;
    // disabled, it is drawn see-through.
    keepOpaque(*this, *event, isEnabled());
    return handled;
}

void ColourWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const bool enabled = isEnabled();
    // The disabled look matches the fields: the whole control at half opacity.
    painter.setOpacity(enabled ? 1.0 : 0.5);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    if (hasFocus()) {
        // The keyboard's ring, two pixels of the accent as on the other buttons.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    painter.setOpacity((enabled ? 1.0 : 0.5) * blinker_.opacity());
    painter.fillRect(swatchRect(), colour_);
}

} // namespace quorvane
