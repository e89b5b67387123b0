#pragma once

#include "settings/SettingsProblem.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;

namespace quorvane {

class Button;
class DeviceStore;
class SettingsKeeper;
struct SettingsRecord;

// The configuration card's settings files: "Export…" writes the indicator's saved settings to a
// file, "Import…" reads one (from this indicator or another: that is how settings are cloned) into
// the draft, "Restore…" lists the automatic backups of this indicator and loads one the same way.
// Loaded settings are previewed as any edit and sent only by Save. Its status line says what was
// loaded from where, or what is wrong with a file; the card places it (`statusLine`).
class SettingsFileBar : public QWidget {
    Q_OBJECT

public:
    enum class FileMode { Save, Open };
    // Asks the user for a file; an empty path means they cancelled. A seam for the tests.
    using FileChooser = std::function<QString(QWidget* parent, FileMode mode, const QString& suggested)>;

    // The store and the keeper must outlive the bar.
    SettingsFileBar(DeviceStore& store, SettingsKeeper& keeper, FileChooser chooseFile = systemFileChooser(),
                    QWidget* parent = nullptr);

    static FileChooser systemFileChooser();

    Button* exportButton() const { return export_; }
    Button* importButton() const { return import_; }
    Button* restoreButton() const { return restore_; }
    QMenu* restoreMenu() const { return restoreMenu_; }
    // The line that tells what the last action did. The owner places it in a layout of its own
    // (which takes it); until then it is the bar's.
    QLabel* statusLine() const { return status_; }
    // What the last action did, or why it failed; empty before any.
    QString status() const;
    bool statusIsProblem() const { return statusIsProblem_; }

    void exportSettings();
    void importSettings();
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The buttons' texts, which change with the language alone.
    void retranslate();
    void fillRestoreMenu();
    void load(const SettingsRecord& record, const QString& from);
    void showStatus(const QString& text, bool problem);

    DeviceStore& store_;
    SettingsKeeper& keeper_;
    FileChooser chooseFile_;
    Button* export_;
    Button* import_;
    Button* restore_;
    QMenu* restoreMenu_;
    // Placed by the owner, so it may go before the bar.
    QPointer<QLabel> status_;
    bool statusIsProblem_ = false;
};

// A settings file's problem in the window's language.
QString settingsProblemText(const SettingsProblem& problem);

} // namespace quorvane
