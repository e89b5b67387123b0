#pragma once

#include "views/style/Button.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>

#include <functional>

namespace quorvane {

class DeviceStore;

// "Install from file…" of the firmware card: opens a `.qfw`, checks it as the built-in image is
// checked, refuses an image the indicator's rules refuse (below its security floor, an indicator
// the update procedure cannot manage) before anything is sent, asks before an older or the same
// version, then runs the update procedure with its overlay. Its status line says what is wrong
// with a file; the card places it (`statusLine`).
class FirmwareFileButton : public Button {
    Q_OBJECT

public:
    // Asks for a file; an empty path means the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;
    // Asks the user to confirm; true to go on.
    using Confirmer = std::function<bool(QWidget* parent, const QString& title, const QString& question)>;

    // The store must outlive the button.
    explicit FirmwareFileButton(DeviceStore& store, FileChooser chooseFile = systemFileChooser(),
                                Confirmer confirm = systemConfirmer(), QWidget* parent = nullptr);

    static FileChooser systemFileChooser();
    static Confirmer systemConfirmer();

    // The line that says why a file was not installed. The owner places it in a layout of its own
    // (which takes it); until then it is the button's.
    QLabel* statusLine() const { return status_; }
    QString status() const;

    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Its texts, which change with the language alone.
    void retranslate();
    void installFromFile();
    void showStatus(const QString& text);

    QPointer<DeviceStore> store_;
    FileChooser chooseFile_;
    Confirmer confirm_;
    QPointer<QLabel> status_;
};

} // namespace quorvane
