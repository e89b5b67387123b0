#pragma once

#include <QObject>

class QAbstractButton;

namespace quorvane {

// Return and the keypad's Enter press a focused button as Space does. Qt leaves them to a
// dialog's default button, and the window's buttons are never that (Enter in a field must not
// press the button beside it), so without this they ignore both keys.
class PressOnEnter : public QObject {
    Q_OBJECT

public:
    // Watches `button`, which owns it.
    explicit PressOnEnter(QAbstractButton& button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton& button_;
};

} // namespace quorvane
