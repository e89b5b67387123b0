#pragma once

#include "Preferences.h"
#include "Splash.h"
#include "appupdate/AppUpdateSource.h"
#include "history/LevelRecorder.h"
#include "settings/LastIndicator.h"
#include "settings/SettingsKeeper.h"
#include "store/DeviceStore.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class QPushButton;
class QSettings;
class QVBoxLayout;

namespace quorvane {

class AppUpdateBanner;
class AppUpdateState;
class Banner;
class MessageCatalogue;
class TopBar;

// What the window is made of; the window owns all of it.
struct MainWindowParts {
    std::unique_ptr<DeviceStore> store;
    // Null without a desktop host to ask: no application update is ever offered.
    std::shared_ptr<AppUpdateSource> appUpdates;
    // Where the language and theme are kept between runs.
    std::unique_ptr<QSettings> preferenceStore;
    // Decides the preferences that were never stored; ask it before any palette of ours is set.
    SystemPreferences system;
    SplashTiming splash{};
    // The program's own start: the first frame is the splash alone, and the interior is built
    // once it is painted (or by `buildInterior()`), so no font or style sheet is loaded before.
    bool interiorAfterFirstFrame = false;
    // Where the automatic settings backups go; empty: the user's data folder.
    QString backupsRoot;
};

// The one application window, "main". From top to bottom: the update overlay (over everything
// while a firmware update blocks the window), the top bar, the application-update banner, the
// simulated-device banner, the error banner and the main column with the four cards, which
// scrolls under the top bar. The preferences are applied before the interior is first drawn and
// follow the toggles live; the application update is looked for once the first frame has been
// painted and the interior built; a
// close while a colour is held waits for the store to release it first.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1120, 800};
    static constexpr QSize minimumInnerSize{900, 640};

    explicit MainWindow(MainWindowParts parts, QWidget* parent = nullptr);
    ~MainWindow() override;

    DeviceStore& store() const { return *store_; }
    SettingsKeeper& settingsKeeper() const { return *settingsKeeper_; }
    LastIndicator& lastIndicator() const { return *lastIndicator_; }
    LevelRecorder& levelRecorder() const { return *levelRecorder_; }
    Preferences& preferences() const { return *preferences_; }
    AppUpdateState& appUpdate() const { return *appUpdate_; }
    TopBar& topBar() const { return *topBar_; }

    // Makes the top bar, the banners and the places of the cards, with the theme and the language
    // they are drawn in, unless they are made already.
    void buildInterior();

    // The four cards of the main column, in order: live level, configuration, colour test,
    // firmware. The window takes them, replacing the placeholders or the cards given before.
    void setCards(QWidget* liveLevel, QWidget* configuration, QWidget* colourTest, QWidget* firmware);
    // The overlay that covers the window while a firmware update blocks it; the window takes it,
    // keeps it over everything below the splash, and shows it only while the store's
    // updateBlocking holds and an update is present.
    void setUpdateOverlay(QWidget* overlay);

Q_SIGNALS:
    // Emitted once the window has accepted its close, before it goes away.
    void closing();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void useLanguage(const QString& language);
    void useTheme(const QString& theme);
    void refresh();
    void retitlePlaceholders();
    void placeCard(std::size_t index, QWidget* card);

    std::unique_ptr<DeviceStore> store_;
    // Before the views: it backs up the settings before the store sends a save.
    std::unique_ptr<SettingsKeeper> settingsKeeper_;
    std::unique_ptr<MessageCatalogue> catalogue_;
    Preferences* preferences_ = nullptr;
    LastIndicator* lastIndicator_ = nullptr;
    LevelRecorder* levelRecorder_ = nullptr;
    AppUpdateState* appUpdate_ = nullptr;
    TopBar* topBar_ = nullptr;
    AppUpdateBanner* appUpdateBanner_ = nullptr;
    Banner* simulatedBanner_ = nullptr;
    Banner* errorBanner_ = nullptr;
    Banner* settingsBanner_ = nullptr;
    QPushButton* restoreSettings_ = nullptr;
    QVBoxLayout* cardColumn_ = nullptr;
    std::array<QWidget*, 4> cards_{};
    std::array<bool, 4> placeholders_{};
    QPointer<QWidget> overlay_;
    QPointer<Splash> splash_;
    bool firstShown_ = false;
    bool releasingForClose_ = false;
    bool closeReleased_ = false;
    // What `refresh` shows beside the top bar depends on these alone; the store also changes with
    // every reading.
    struct Shown {
        QString language;
        const QWidget* overlay = nullptr;
        bool updateBlocking = false;
        bool updating = false;
        bool simulated = false;
        std::optional<QString> error;
        ErrorKind errorKind = ErrorKind::Other;
        bool settingsChangedByUpdate = false;
        bool busy = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::optional<Shown> shown_;
};

} // namespace quorvane
