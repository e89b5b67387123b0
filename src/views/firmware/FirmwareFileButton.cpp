/*
 * Installs firmware from a file the user picks. A press chooses the file, reads it, checks it
 * against the running firmware and, where needed, asks for confirmation before handing the image
 * to the store. Unreadable files, refusals and failed updates are told in a status label. The
 * chooser and the confirmer are functions passed in, with the system dialogs available as
 * ready-made ones.
 */
#include "FirmwareFileButton.h"

#include "FirmwareTexts.h"
#include "device/Error.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareStatus.h"
#include "store/DeviceStore.h"
#include "views/i18n/Messages.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace quorvane {

FirmwareFileButton::FirmwareFileButton(DeviceStore& store, FileChooser chooseFile, Confirmer confirm,
                                       QWidget* parent)
    : Button(QString(), Variant::Default, parent)
    , store_(&store)
    , chooseFile_(std::move(chooseFile))
    , confirm_(std::move(confirm))
    , status_(new QLabel(this)) {
    setObjectName(QStringLiteral("installFromFile"));
    status_->setObjectName(QStringLiteral("firmwareFileStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setStyleClass(status_, QStringLiteral("small bad"));
    status_->hide();
    connect(this, &QPushButton::clicked, this, &FirmwareFileButton::installFromFile);
    connect(&store, &DeviceStore::changed, this, &FirmwareFileButton::refresh);
    retranslate();
    refresh();
}

FirmwareFileButton::FileChooser FirmwareFileButton::systemFileChooser() {
    return [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, message("installFromFileTitle"), {},
                                            message("firmwareFileFilter") + QStringLiteral(" (*.qfw)"));
    };
}

FirmwareFileButton::Confirmer FirmwareFileButton::systemConfirmer() {
    return [](QWidget* parent, const QString& title, const QString& question) {
        // Cancel is the default button, so pressing Enter does not install, and closing the box
        // counts as Cancel.
        return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Yes;
    };
}

QString FirmwareFileButton::status() const {
    return status_ ? status_->text() : QString();
}

void FirmwareFileButton::retranslate() {
    setText(message("installFromFile"));
    setToolTip(message("installFromFileTitle"));
}

void FirmwareFileButton::refresh() {
    // The status must be known because `installFromFile` judges the image against the store's
    // firmware.
    const bool ready = store_ && store_->state() == ConnectionState::Connected && store_->firmwareKnown() &&
                       !store_->busy() && !store_->updateBlocking();
    setEnabled(ready);
    // A message about an earlier file does not outlast the connection.
    if (store_ && store_->state() != ConnectionState::Connected) {
        showStatus({});
    }
}

void FirmwareFileButton::installFromFile() {
    if (!store_) {
        return;
    }
    const auto path = chooseFile_(this);
    // An empty path means the choice was cancelled. A system dialog runs its own event loop, in
    // which the store may be destroyed, so the pointer is tested again.
    if (path.isEmpty() || !store_) {
        return;
    }
    const auto file = QFileInfo(path).fileName();
    FirmwareImage image;
    try {
        image = readFirmwareFile(path);
    } catch (const Error& failure) {
        showStatus(message("firmwareFileBad", {{u"file", file}, {u"reason", failure.message()}}));
        return;
    }
    const auto decision = decideUpdate(image, store_->firmware());
    // A reason refuses the file whatever the kind; the kind counts only when there is none.
    if (decision.reason) {
        showStatus(
            message("firmwareFileRefused", {{u"file", file}, {u"reason", blockerText(*decision.reason)}}));
        return;
    }
    // `Current` is no bar here, only a question. Declining it returns before the status is
    // touched, so an earlier message stays.
    if (decision.kind == UpdateKind::Current) {
        const auto running = store_->firmware() ? store_->firmware()->running.version : QString();
        const auto question = message("firmwareFileOlder",
                                      {{u"file", file}, {u"version", image.version}, {u"running", running}});
        if (!confirm_(this, message("firmwareFileOlderTitle"), question) || !store_) {
            return;
        }
    }
    // Clears the message of an earlier attempt before the new one starts.
    showStatus({});
    // The overlay shows the progress; only a failure stays to be told here once it ends.
    QCoro::connect(
        store_->runFirmwareUpdate(std::move(image)), this,
        [this, file](const std::optional<QString>& failure) {
            // The file name is captured by copy, since `installFromFile` may have returned long
            // before the update ends. No failure text means success, and the status stays empty.
            if (failure) {
                showStatus(message("firmwareFileFailed", {{u"file", file}, {u"reason", *failure}}));
            }
        });
}

void FirmwareFileButton::showStatus(const QString& text) {
    if (!status_) {
        return;
    }
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

void FirmwareFileButton::changeEvent(QEvent* event) {
    Button::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Only the label and tooltip are translated again; a status on show keeps the language it
        // was written in.
        retranslate();
        refresh();
    }
}

} // namespace quorvane
