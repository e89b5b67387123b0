/*
 * Shows plain text beside a strip at the left edge, which is painted only while the dirty flag is
 * set; otherwise the widget draws nothing of its own.
 */
#include "LevelRowLabel.h"

#include "views/style/ThemePalette.h"
#include "views/style/ViewHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvane {

LevelRowLabel::LevelRowLabel(QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(this)) {
    label_->setTextFormat(Qt::PlainText);
    setStyleClass(label_, QStringLiteral("field-label"));
    auto* layout = new QHBoxLayout(this);
    // The left margin, 2 plus 8 pixels, keeps the text clear of the bar, which is painted and not
    // part of the layout.
    layout->setContentsMargins(barWidth + textIndent, cellPadding, 0, cellPadding);
    layout->addWidget(label_);
}

QString LevelRowLabel::text() const {
    return label_->text();
}

void LevelRowLabel::setText(const QString& text) {
    label_->setText(text);
}

void LevelRowLabel::setDirty(bool dirty) {
    if (dirty != dirty_) {
        dirty_ = dirty;
        update();
    }
}

void LevelRowLabel::paintEvent(QPaintEvent*) {
    if (!dirty_) {
        return;
    }
    QPainter painter(this);
    // Both themes share one warning colour.
    painter.fillRect(QRect(0, 0, barWidth, height()), ThemePalette::forTheme(u"dark").warning);
}

} // namespace quorvane
