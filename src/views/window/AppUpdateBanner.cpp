/*
 * Mirrors one update state object as a strip that can be hidden. User actions go out to that state
 * through the two buttons or Escape, and its change signal leads back to one routine that sets
 * visibility, texts and the enabled button from scratch. The blocked flag comes from the window
 * and is kept here, so hiding for it loses nothing. The state is held through a guarded pointer
 * that turns null when the state is destroyed, so each use tests it first.
 */
#include "AppUpdateBanner.h"

#include "appupdate/AppUpdateState.h"
#include "views/i18n/Messages.h"
#include "views/style/FocusReturn.h"
#include "views/style/PressOnEnter.h"
#include "views/style/Style.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace quorvane {

AppUpdateBanner::AppUpdateBanner(AppUpdateState& update, QWidget* parent)
    : QFrame(parent)
    , update_(&update)
    , text_(new QLabel(this))
    , action_(new QPushButton(this))
    , dismiss_(new QPushButton(QStringLiteral("×"), this)) {
    setObjectName(QStringLiteral("appUpdateBanner"));
    setStyleClass(this, QStringLiteral("banner banner-info"));

    text_->setObjectName(QStringLiteral("appUpdateText"));
    setStyleClass(text_, QStringLiteral("banner-text"));
    text_->setWordWrap(true);
    // Plain text keeps the version string, which is inserted into the message, from being read as
    // markup.
    text_->setTextFormat(Qt::PlainText);

    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("appUpdateActions"));
    setStyleClass(actions, QStringLiteral("banner-actions"));
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    action_->setObjectName(QStringLiteral("appUpdateInstall"));
    setStyleClass(action_, QStringLiteral("banner-action"));
    dismiss_->setObjectName(QStringLiteral("appUpdateDismiss"));
    setStyleClass(dismiss_, QStringLiteral("banner-close"));
    dismiss_->setFlat(true);
    new PressOnEnter(*action_);
    new PressOnEnter(*dismiss_);
    actionsLayout->addWidget(action_);
    actionsLayout->addWidget(dismiss_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(metrics::bannerHorizontal, metrics::bannerVertical, metrics::bannerHorizontal,
                               metrics::bannerVertical);
    layout->addWidget(text_, 1);
    layout->addWidget(actions);

    // The blocked flag goes along with the request, so the state knows at the click whether the
    // window is blocked.
    connect(action_, &QPushButton::clicked, this, [this] {
        if (update_) {
            update_->install(blocked_);
        }
    });
    connect(dismiss_, &QPushButton::clicked, this, [this] {
        if (update_) {
            update_->dismiss();
        }
    });
    new FocusLender(*this);
    connect(&update, &AppUpdateState::changed, this, &AppUpdateBanner::refresh);
    refresh();
}

void AppUpdateBanner::setBlocked(bool blocked) {
    if (blocked_ != blocked) {
        blocked_ = blocked;
        refresh();
    }
}

void AppUpdateBanner::refresh() {
    // Without an offer the strip hides and the old texts stay, since `pending()` holds no version
    // to insert. When only `blocked_` hides it, the texts are still updated, so it is current when
    // it comes back.
    const bool offered = update_ && update_->pending();
    setHidden(!offered || blocked_);
    if (!offered) {
        return;
    }
    const auto state = update_->state();
    const bool installing = state == AppUpdateState::InstallState::Installing;
    // A failure replaces the offer text, but the button goes back to its install label and is
    // enabled again unless blocked, so the user can retry. While installing, the offer text stays
    // and only the button changes.
    text_->setText(state == AppUpdateState::InstallState::Failed
                       ? message("appUpdateFailed")
                       : message("appUpdateAvailable", {{u"version", update_->pending()->version}}));
    action_->setText(message(installing ? "appUpdateInstalling" : "appUpdateInstall"));
    action_->setEnabled(!installing && !blocked_);
    dismiss_->setAccessibleName(message("dismiss"));
}

void AppUpdateBanner::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier, or after the state is gone, goes to the base class like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && update_) {
        update_->dismiss();
        return;
    }
    QFrame::keyPressEvent(event);
}

void AppUpdateBanner::changeEvent(QEvent* event) {
    // The texts are fetched when they are set, so a new language needs them set again.
    if (event->type() == QEvent::LanguageChange) {
        refresh();
    }
    QFrame::changeEvent(event);
}

} // namespace quorvane
