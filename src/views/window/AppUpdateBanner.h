#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;

namespace quorvane {

class AppUpdateState;

// The information banner that offers a newer application version: its text, "Install and
// restart" and a close button. Shown only while there is an offer and no firmware update blocks
// the window.
class AppUpdateBanner : public QFrame {
    Q_OBJECT

public:
    explicit AppUpdateBanner(AppUpdateState& update, QWidget* parent = nullptr);

    // Whether a firmware update blocks the window; the banner is hidden meanwhile and comes back as
    // it was.
    void setBlocked(bool blocked);
    bool blocked() const { return blocked_; }

    // Sets every part from the update state and the blocked flag.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    // Escape in the banner dismisses it, as its "×" does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<AppUpdateState> update_;
    bool blocked_ = false;
    QLabel* text_;
    QPushButton* action_;
    QPushButton* dismiss_;
};

} // namespace quorvane
