#include "SteadyLabel.h"

#include "ViewHelpers.h"
#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

namespace quorvane {

SteadyLabel::SteadyLabel(QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(this)) {
    label_->setTextFormat(Qt::PlainText);
    needs_ = measure();
    setSizePolicy(needs_.policy);
}

QString SteadyLabel::text() const {
    return label_->text();
}

void SteadyLabel::setText(const QString& text) {
    label_->setText(text);
}

void SteadyLabel::setSurface(QPalette::ColorRole surface) {
    surface_ = surface;
    setAttribute(Qt::WA_OpaquePaintEvent);
    update();
}

void SteadyLabel::paintEvent(QPaintEvent* event) {
    if (surface_) {
        QPainter(this).fillRect(event->rect(), palette().color(*surface_));
    }
}

QSize SteadyLabel::sizeHint() const {
    return label_->sizeHint();
}

QSize SteadyLabel::minimumSizeHint() const {
    return label_->minimumSizeHint();
}

bool SteadyLabel::hasHeightForWidth() const {
    return label_->hasHeightForWidth();
}

int SteadyLabel::heightForWidth(int width) const {
    return label_->heightForWidth(width);
}

SteadyLabel::Needs SteadyLabel::measure() const {
    // A wrapped label takes the width the layout gives it, and only its height follows the text:
    // its hints would lay the text out twice more, once a word to a line.
    if (label_->wordWrap()) {
        return {{}, {}, label_->sizePolicy(), label_->heightForWidth(width())};
    }
    return {label_->sizeHint(), label_->minimumSizeHint(), label_->sizePolicy(), -1};
}

bool SteadyLabel::event(QEvent* event) {
    // The label asks its parent, this, for a layout whenever its text, font or style changes.
    if (event->type() == QEvent::LayoutRequest) {
        if (const auto needs = measure(); needs != needs_) {
            needs_ = needs;
            setSizePolicy(needs.policy);
            updateGeometry();
        }
        return true;
    }
    const bool handled = QWidget::event(event);
    const auto type = event->type();
    if (type == QEvent::FontChange || type == QEvent::Polish) {
        // Under a style sheet a child does not inherit a font set on its parent.
        label_->setFont(font());
    }
    keepOpaque(*this, *event, surface_.has_value());
    if (type == QEvent::Show) {
        // Hidden, the label's requests do not reach this; whoever shows it lays it out afresh.
        needs_ = measure();
    }
    return handled;
}

void SteadyLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    label_->setGeometry(rect());
    needs_ = measure();
}

} // namespace quorvane
