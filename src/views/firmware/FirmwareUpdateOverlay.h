#pragma once

#include "store/FirmwareUpdateProgress.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QGraphicsBlurEffect;
class QLabel;
class QProgressBar;

namespace quorvane {

class DeviceStore;

// The whole bar's share reached by `progress`, in thousandths, rounded: 0 to 600 while uploading (in
// proportion to the bytes accepted, 600 when there is nothing to count), 700 while installing, 950
// while reconnecting, 1000 while confirming and when done.
int updateProgressPermille(const FirmwareUpdateProgress& progress);

// The layer over the whole window while a firmware update runs: the window's background at 88 %
// over the blurred content, and a card with the heading, what the indicator is doing, one progress
// bar for the whole procedure and the request to keep it plugged in. It is an alert dialog to
// assistive tools, named by its heading. There is nothing to press: an update cannot be cancelled.
//
// It covers its parent, follows its size and stays above the widgets the parent adds. While it
// shows, the covered content is blurred and disabled, so neither the pointer nor the keyboard
// reaches it: the content given to `setCoveredContent`, else the central widget when the parent is
// a QMainWindow.
class FirmwareUpdateOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr double veilOpacity = 0.88;
    static constexpr int cardMaximumWidth = 420;

    // Hidden until `setProgress` and `show`, or `showFor`.
    explicit FirmwareUpdateOverlay(QWidget* parent = nullptr);
    // Follows `store` by itself: `showFor` at each of its changes.
    explicit FirmwareUpdateOverlay(DeviceStore& store, QWidget* parent = nullptr);
    ~FirmwareUpdateOverlay() override;
    FirmwareUpdateOverlay(const FirmwareUpdateOverlay&) = delete;
    FirmwareUpdateOverlay& operator=(const FirmwareUpdateOverlay&) = delete;

    // The window's content under the veil, a sibling of the overlay; none (or content that holds the
    // overlay) leaves the main window's central widget, if any, to be covered.
    void setCoveredContent(QWidget* content);
    QWidget* coveredContent() const;

    // `version` is the built-in image's version; none or empty gives the heading without one.
    void setProgress(const FirmwareUpdateProgress& progress, const std::optional<QString>& version);
    // Shown with the store's update while it blocks the window, else hidden.
    void showFor(const DeviceStore& store);

    const std::optional<FirmwareUpdateProgress>& progress() const { return progress_; }
    QString heading() const;
    QString phaseText() const;
    int barValue() const;
    bool showsBlueProgress() const;
    // The label that names the dialog.
    QLabel* headingLabel() const { return heading_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showTexts();
    void cover(bool covering);

    std::optional<FirmwareUpdateProgress> progress_;
    std::optional<QString> version_;
    QPointer<QWidget> content_;
    // What `cover` blurred and disabled, to be given back as it was.
    QPointer<QWidget> covered_;
    QPointer<QGraphicsBlurEffect> blur_;
    // Where the keyboard was before the overlay took it; it goes back there.
    QPointer<QWidget> focusBefore_;
    bool disabledContent_ = false;
    QLabel* heading_;
    QLabel* phase_;
    QProgressBar* bar_;
    QLabel* keepPluggedIn_;
    QLabel* blueProgress_;
};

} // namespace quorvane
