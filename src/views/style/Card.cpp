/*
 * Lays out a card as a head above a body: title and subtitle stacked at the left, actions at the
 * right, and a body widget that takes the spare height. The constructor builds this once, and
 * later calls reuse the same widgets and layouts.
 */
#include "Card.h"

#include "Style.h"
#include "ViewHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

Card::Card(const QString& title, QWidget* parent)
    : QFrame(parent)
    , titleLabel_(new QLabel(this))
    , subtitle_(new QLabel(this))
    , actions_(new QHBoxLayout)
    , body_(new QWidget(this))
    , bodyLayout_(new QVBoxLayout(body_)) {
    setStyleClass(this, QStringLiteral("card"));
    setStyleClass(titleLabel_, QStringLiteral("card-title"));
    setStyleClass(subtitle_, QStringLiteral("muted small"));
    titleLabel_->setObjectName(QStringLiteral("cardTitle"));
    subtitle_->setObjectName(QStringLiteral("cardSubtitle"));
    // setTitle wraps the title in markup, which needs rich text; the subtitle is shown exactly as
    // given.
    titleLabel_->setTextFormat(Qt::RichText);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    subtitle_->hide();
    setTitle(title);

    auto* heading = new QVBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(metrics::paragraphAbove);
    heading->addWidget(titleLabel_);
    heading->addWidget(subtitle_);

    actions_->setContentsMargins(0, 0, 0, 0);
    actions_->setSpacing(metrics::cardActionSpacing);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(metrics::cardSide, metrics::cardHeadTop, metrics::cardSide,
                             metrics::cardHeadBottom);
    head->setSpacing(metrics::cardActionSpacing);
    // The stretch gives the heading all spare width, which pushes the actions to the right edge.
    head->addLayout(heading, 1);
    // actions_ was created without a parent; adding it here hands it to the head's layout.
    head->addLayout(actions_);

    bodyLayout_->setContentsMargins(metrics::cardSide, 0, metrics::cardSide, metrics::cardBodyBottom);
    bodyLayout_->setSpacing(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(head);
    layout->addWidget(body_, 1);
}

QString Card::title() const {
    return title_;
}

void Card::setTitle(const QString& title) {
    // Kept apart because the label's own text is the markup. The title is escaped on its way
    // there, so "R&D" displays as typed.
    title_ = title;
    // The sheet can neither change case nor space letters, and it replaces a font set in code;
    // the label's own rich text can (0.08 em at 14 pixels).
    titleLabel_->setText(
        QStringLiteral("<span style=\"text-transform: uppercase; letter-spacing: 1.12px\">%1</span>")
            .arg(title.toHtmlEscaped()));
    titleLabel_->setAccessibleName(title);
    setAccessibleName(title);
}

std::optional<QString> Card::subtitle() const {
    // Tests the explicit hide rather than visibility, so a subtitle is reported even before the
    // card is on screen.
    return subtitle_->isHidden() ? std::nullopt : std::optional(subtitle_->text());
}

void Card::setSubtitle(const std::optional<QString>& subtitle) {
    subtitle_->setText(subtitle.value_or(QString()));
    // An empty subtitle that is present keeps its line; only an absent one hides it.
    subtitle_->setVisible(subtitle.has_value());
}

void Card::addHeadAction(QWidget* action) {
    actions_->addWidget(action, 0, Qt::AlignVCenter);
}

} // namespace quorvane
