/*
 * Shows a text strip that leaves its visibility to its owner: closing it, by the button or by
 * Escape, only emits a signal, and the owner decides what that clears. The owner also supplies the
 * message and must set it again after a language change; only the close button's name is
 * translated here. Text is shown plain unless a code fragment is found in it, in which case
 * escaped markup is built and the original is kept separately.
 */
#include "Banner.h"

#include "views/i18n/Messages.h"
#include "views/style/FocusReturn.h"
#include "views/style/PressOnEnter.h"
#include "views/style/Style.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace quorvane {

Banner::Banner(Kind kind, bool dismissible, QWidget* parent)
    : QFrame(parent)
    , text_(new QLabel(this)) {
    setStyleClass(this, kind == Kind::Error ? QStringLiteral("banner banner-error")
                                            : QStringLiteral("banner banner-warn"));
    text_->setObjectName(QStringLiteral("bannerText"));
    setStyleClass(text_, QStringLiteral("banner-text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    // Failure texts are worth copying into a report.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(metrics::bannerHorizontal, metrics::bannerVertical, metrics::bannerHorizontal,
                               metrics::bannerVertical);
    layout->addWidget(text_, 1);
    if (dismissible) {
        close_ = new QPushButton(QStringLiteral("×"), this);
        close_->setObjectName(QStringLiteral("bannerClose"));
        setStyleClass(close_, QStringLiteral("banner-close"));
        close_->setFlat(true);
        // Keeps the button from becoming the default one of a dialog, where Enter pressed
        // elsewhere would trigger it.
        close_->setAutoDefault(false);
        close_->setCursor(Qt::PointingHandCursor);
        new PressOnEnter(*close_);
        layout->addWidget(close_, 0, Qt::AlignVCenter);
        connect(close_, &QPushButton::clicked, this, &Banner::dismissed);
    }
    new FocusLender(*this);
    retranslate();
}

void Banner::addAction(QPushButton* action) {
    setStyleClass(action, QStringLiteral("banner-action"));
    action->setAutoDefault(false);
    new PressOnEnter(*action);
    action->setCursor(Qt::PointingHandCursor);
    // The cast relies on the constructor having installed a QHBoxLayout; another kind of layout
    // there would break it.
    auto* row = static_cast<QHBoxLayout*>(layout());
    // With a close button the row is text 0, "×" 1, so the first action goes in at 1 and a second
    // at 2, still before the "×". Without one, the action is appended.
    row->insertWidget(close_ ? row->indexOf(close_) : row->count(), action, 0, Qt::AlignVCenter);
}

QString Banner::text() const {
    return plain_;
}

void Banner::setText(const QString& text, const QString& code) {
    QString shown = text;
    auto format = Qt::PlainText;
    if (!code.isEmpty() && text.contains(code)) {
        const auto mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toHtmlEscaped();
        const auto span = QStringLiteral("<span style=\"font-family: '%1'; white-space: pre\">%2</span>")
                              .arg(mono, code.toHtmlEscaped());
        // Both the text and the code are escaped before the search, so they still match: `<a>` is
        // looked for as `&lt;a&gt;`. Escaping also keeps the rest of the message from acting as
        // markup. Every occurrence is wrapped.
        shown = text.toHtmlEscaped().replace(code.toHtmlEscaped(), span);
        format = Qt::RichText;
    }
    // The label may hold markup, so `text()` answers from this copy.
    plain_ = text;
    text_->setTextFormat(format);
    if (text_->text() != shown) {
        text_->setText(shown);
    }
}

void Banner::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void Banner::keyPressEvent(QKeyEvent* event) {
    // `close_` is null in a banner that cannot be dismissed, and Escape then passes on to the base
    // class.
    if (close_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT dismissed();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Banner::retranslate() {
    if (close_) {
        const auto name = message("dismiss");
        close_->setAccessibleName(name);
        close_->setToolTip(name);
    }
}

} // namespace quorvane
