/*
 * Moves settings between files and the store's draft through three buttons and reports the outcome
 * in a status line. Export asks the keeper for a record and writes it to a chosen file. Import and
 * restore both read a file, check it against the store's limits and meet in load(), which hands
 * the record to the keeper. Reading comes first and throws on a bad file, so a failure leaves the
 * draft alone. The buttons follow the state of the store and the keeper through refresh().
 */
#include "SettingsFileBar.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsKeeper.h"
#include "store/DeviceStore.h"
#include "views/i18n/Messages.h"
#include "views/style/Button.h"
#include "views/style/ViewHelpers.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace quorvane {
namespace {

constexpr int statusBelow = 8; // px between the status line and the groups under it

// Converts to local time before formatting, and uses the widget's locale so that the order of day
// and month follows the interface.
QString when(const QWidget& widget, const QDateTime& time) {
    return widget.locale().toString(time.toLocalTime(), QLocale::ShortFormat);
}

QString reasonText(const QString& reason) {
    // Called with no version, this yields the fixed start of such a reason. What follows it in the
    // stored text is the version, which mid() cuts out: with a start of 4 characters, the version
    // begins at index 4.
    const auto firmware = beforeFirmwareReason({});
    if (reason.startsWith(firmware)) {
        return message("backupBeforeFirmware", {{u"version", reason.mid(firmware.size())}});
    }
    // Any reason that is not recognised is shown as a manual backup.
    return reason == beforeSaveReason() ? message("backupBeforeSave") : message("backupManual");
}

// Messages show the name without its folders, which keeps the status line short.
QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

QString settingsProblemText(const SettingsProblem& problem) {
    using Kind = SettingsProblem::Kind;
    // Passes all three details whatever the key, so a translation can use those it needs and the
    // cases below need not know which.
    const auto fill = [&problem](const char* key) {
        return message(key,
                       {{u"field", problem.field}, {u"value", problem.value}, {u"allowed", problem.allowed}});
    };
    switch (problem.kind) {
    case Kind::Unreadable:
        return fill("settingsUnreadable");
    case Kind::TooLarge:
        return fill("settingsTooLarge");
    case Kind::NotJson:
    // Shares a message with NotJson: for the user, both mean that the file does not hold settings.
    case Kind::NotSettings:
        return fill("settingsNotSettings");
    case Kind::NewerFormat:
        return fill("settingsNewerFormat");
    case Kind::BadFormatVersion:
        return fill("settingsBadFormatVersion");
    case Kind::MissingField:
        return fill("settingsMissingField");
    case Kind::UnknownField:
        return fill("settingsUnknownField");
    case Kind::RepeatedField:
        return fill("settingsRepeatedField");
    case Kind::WrongType:
        return fill("settingsWrongType");
    case Kind::OutOfRange:
        return fill("settingsOutOfRange");
    case Kind::NotWhole:
        return fill("settingsNotWhole");
    case Kind::BadColour:
        return fill("settingsBadColour");
    case Kind::BadDate:
        return fill("settingsBadDate");
    case Kind::BadReason:
        return fill("settingsBadReason");
    case Kind::ThresholdOrder:
        return fill("settingsThresholdOrder");
    }
    // Reached only by a kind the switch does not list, which then still gets a description.
    return describe(problem);
}

SettingsFileBar::SettingsFileBar(DeviceStore& store, SettingsKeeper& keeper, FileChooser chooseFile,
                                 QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , keeper_(keeper)
    , chooseFile_(std::move(chooseFile))
    , export_(new Button(QString(), Button::Variant::Default, this))
    , import_(new Button(QString(), Button::Variant::Default, this))
    , restore_(new Button(QString(), Button::Variant::Default, this))
    , restoreMenu_(new QMenu(this))
    , status_(new QLabel(this)) {
    setObjectName(QStringLiteral("settingsFiles"));
    export_->setObjectName(QStringLiteral("exportSettings"));
    import_->setObjectName(QStringLiteral("importSettings"));
    restore_->setObjectName(QStringLiteral("restoreSettings"));
    restoreMenu_->setObjectName(QStringLiteral("restoreMenu"));
    // A button with a menu opens it when pressed, so restore_ needs no clicked connection of its
    // own.
    restore_->setMenu(restoreMenu_);
    status_->setObjectName(QStringLiteral("settingsFileStatus"));
    // The line shows file names and values taken from files, so any markup in them must appear as
    // plain characters.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setContentsMargins(0, 0, 0, statusBelow);
    status_->hide();

    // The status label is a child of the bar but is not added to this row. The null checks in
    // status() and showStatus() cover the case that it is gone.
    auto* buttons = new QHBoxLayout(this);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(export_);
    buttons->addWidget(import_);
    buttons->addWidget(restore_);

    connect(export_, &QPushButton::clicked, this, &SettingsFileBar::exportSettings);
    connect(import_, &QPushButton::clicked, this, &SettingsFileBar::importSettings);
    // The list is built each time the menu opens, so it includes backups made since the last time.
    connect(restoreMenu_, &QMenu::aboutToShow, this, &SettingsFileBar::fillRestoreMenu);
    connect(&store_, &DeviceStore::changed, this, &SettingsFileBar::refresh);
    connect(&keeper_, &SettingsKeeper::changed, this, &SettingsFileBar::refresh);
    retranslate();
    refresh();
}

SettingsFileBar::FileChooser SettingsFileBar::systemFileChooser() {
    // Both dialogs return an empty string when cancelled, and the callers take that as a request
    // to do nothing. A replacement chooser has to do the same.
    return [](QWidget* parent, FileMode mode, const QString& suggested) {
        const auto filter = message("settingsFileFilter") + QStringLiteral(" (*.json)");
        return mode == FileMode::Save
                   ? QFileDialog::getSaveFileName(parent, message("exportSettingsTitle"), suggested, filter)
                   : QFileDialog::getOpenFileName(parent, message("importSettingsTitle"), suggested, filter);
    };
}

QString SettingsFileBar::status() const {
    return status_ ? status_->text() : QString();
}

void SettingsFileBar::retranslate() {
    export_->setText(message("exportSettings"));
    export_->setToolTip(message("exportSettingsTitle"));
    import_->setText(message("importSettings"));
    import_->setToolTip(message("importSettingsTitle"));
    restore_->setText(message("restoreSettings"));
    restore_->setToolTip(message("restoreSettingsTitle"));
}

void SettingsFileBar::refresh() {
    // Loading needs a connected, idle device with a draft to load into, and no update in the way.
    // Export also needs the stored configuration.
    const bool ready = store_.state() == ConnectionState::Connected && store_.draft() && !store_.busy() &&
                       !store_.updateBlocking();
    export_->setEnabled(ready && store_.storedConfig());
    import_->setEnabled(ready);
    restore_->setEnabled(ready);
    // A problem message stays up after the indicator goes, so the user can still read why
    // something failed.
    if (!store_.identity() && !statusIsProblem_) {
        // What was loaded belongs to the indicator that went.
        showStatus({}, false);
    }
}

void SettingsFileBar::exportSettings() {
    // Taken before the dialog opens because its device id and date make up the suggested name.
    const auto record = keeper_.current(manualReason());
    if (!record) {
        return;
    }
    const auto suggested = QStringLiteral("quorvane-%1-%2.json")
                               .arg(record->device.id, record->savedAt.toLocalTime().toString(u"yyyy-MM-dd"));
    const auto path = chooseFile_(this, FileMode::Save, suggested);
    if (path.isEmpty()) {
        return;
    }
    try {
        writeSettingsFile(path, *record);
        showStatus(message("settingsExported", {{u"file", fileName(path)}}), false);
    } catch (const Error& failure) {
        showStatus(
            message("settingsExportFailed", {{u"file", fileName(path)}, {u"reason", failure.message()}}),
            true);
    }
}

void SettingsFileBar::importSettings() {
    const auto path = chooseFile_(this, FileMode::Open, {});
    if (path.isEmpty()) {
        return;
    }
    try {
        // The limits are fetched after the dialog has closed, so they are those in force when the
        // file is read. An exception leaves before load() is entered.
        load(readSettingsFile(path, store_.limits()), fileName(path));
    } catch (const SettingsFileError& failure) {
        showStatus(message("settingsImportFailed",
                           {{u"file", fileName(path)}, {u"problem", settingsProblemText(failure.problem())}}),
                   true);
    }
}

void SettingsFileBar::fillRestoreMenu() {
    // Also deletes the actions the menu owns, with their captured paths. Without it the entries
    // would pile up each time the menu opens.
    restoreMenu_->clear();
    const auto& identity = store_.identity();
    // Backups are listed by device id, so without an identity the list is empty and the menu shows
    // its placeholder.
    const auto backups = identity ? keeper_.backups().list(identity->id) : QList<SettingsBackup>{};
    if (backups.isEmpty()) {
        // Disabled because it is only a notice and has nothing to restore.
        restoreMenu_->addAction(message("noBackups"))->setEnabled(false);
        return;
    }
    for (const auto& backup : backups) {
        const auto label = QStringLiteral("%1 · %2 · %3")
                               .arg(when(*this, backup.record.savedAt), reasonText(backup.record.reason),
                                    message("backupFirmware", {{u"version", backup.record.device.fw}}));
        // Copied for the lambda, which runs long after the loop variable has gone.
        const auto path = backup.path;
        restoreMenu_->addAction(label, this, [this, path] {
            try {
                // Read again when chosen instead of using the listed record, so the file is
                // checked against the present limits and a failure since the listing is reported.
                const auto record = readSettingsFile(path, store_.limits());
                load(record, message("backupOf", {{u"date", when(*this, record.savedAt)}}));
            } catch (const SettingsFileError& failure) {
                showStatus(
                    message("settingsImportFailed", {{u"file", fileName(path)},
                                                     {u"problem", settingsProblemText(failure.problem())}}),
                    true);
            }
        });
    }
}

void SettingsFileBar::load(const SettingsRecord& record, const QString& from) {
    // If the keeper refuses the record, the status line keeps what it said before.
    if (!keeper_.loadIntoDraft(record)) {
        return;
    }
    const auto& identity = store_.identity();
    const auto key =
        identity && identity->id == record.device.id ? "settingsLoaded" : "settingsLoadedFromOther";
    showStatus(message(key, {{u"source", from},
                             {u"id", record.device.id},
                             {u"fw", record.device.fw},
                             {u"date", when(*this, record.savedAt)}}),
               false);
}

void SettingsFileBar::showStatus(const QString& text, bool problem) {
    // Set before the label is checked, so refresh() can rely on it even without a label. Empty
    // text never counts as a problem, which lets showStatus({}, false) clear both.
    statusIsProblem_ = problem && !text.isEmpty();
    if (!status_) {
        return;
    }
    status_->setText(text);
    setStyleClass(status_, problem ? QStringLiteral("small bad") : QStringLiteral("small muted"));
    // Hidden when empty, so that its bottom margin takes up no room.
    status_->setVisible(!text.isEmpty());
}

void SettingsFileBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Renews the button texts only; the status line keeps the text it was given.
        retranslate();
        refresh();
    }
}

} // namespace quorvane
