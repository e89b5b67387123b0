/*
 * Assembles the application window and keeps its interior in step with the device store, the
 * settings keeper and the preferences. Construction makes the lasting objects and the splash; the
 * interior comes from `buildInterior()`, either at once or after the first painted frame. From
 * then on the change signals of store and keeper lead to `refresh()`, which compares a snapshot of
 * what is shown with the last one before touching the banners and the overlay. Cards and overlay
 * are handed in later, replace what was there and belong to the window. Closing can take two
 * passes, the first to release a held colour.
 */
#include "MainWindow.h"

#include "AfterFirstFrame.h"
#include "AppUpdateBanner.h"
#include "Banner.h"
#include "ScrollAreaAccessible.h"
#include "TopBar.h"
#include "appupdate/AppUpdateState.h"
#include "store/DeviceStore.h"
#include "views/i18n/MessageCatalogue.h"
#include "views/i18n/Messages.h"
#include "views/style/Card.h"
#include "views/style/Style.h"
#include "views/style/ViewHelpers.h"
#include "views/style/WheelNeedsFocus.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The catalogue keys of the four card titles, in the column's order.
constexpr std::array<const char*, 4> cardTitleKeys{"liveLevel", "configuration", "colourTest", "firmware"};

// The --mock option names the simulated device in the banner.
const QString mockOption = QStringLiteral("--mock");

constexpr int columnPadding = 20;
// Nearly all the width goes to the column until it reaches its maximum; the rest centres it.
constexpr int columnStretch = 10000;

} // namespace

// Members are initialised in their declared order, so `store_` is in place before the settings
// keeper takes a reference to it. The pointers to interior widgets stay null until
// `buildInterior()` has run.
MainWindow::MainWindow(MainWindowParts parts, QWidget* parent)
    : QMainWindow(parent)
    , store_(std::move(parts.store))
    , settingsKeeper_(std::make_unique<SettingsKeeper>(
          *store_,
          SettingsBackups(parts.backupsRoot.isEmpty() ? SettingsBackups::standardRoot() : parts.backupsRoot)))
    , preferences_(new Preferences(parts.system, std::move(parts.preferenceStore), this))
    , appUpdate_(new AppUpdateState(std::move(parts.appUpdates), this)) {
    setObjectName(QStringLiteral("main"));
    setMinimumSize(minimumInnerSize);
    new WheelNeedsFocus(*this);
    // The main column's scroll bar comes and goes as the cards change while a screen reader reads
    // the window; Qt's own interface of a scroll area reads past its children then. Taking ours out
    // first keeps it in Qt's list once, however many windows.
    QAccessible::removeFactory(&ScrollAreaAccessible::create);
    QAccessible::installFactory(&ScrollAreaAccessible::create);
    resize(defaultSize);

    if (!parts.interiorAfterFirstFrame) {
        buildInterior();
    }
    // Made after an interior built above, so it is stacked over it; `buildInterior()` raises it
    // when the interior comes later.
    splash_ = new Splash(this, preferences_->theme(), parts.splash);
}

void MainWindow::buildInterior() {
    // `topBar_` doubles as the mark that the interior exists. The first show calls this again even
    // when the constructor has built everything, and that call must do nothing.
    if (topBar_) {
        return;
    }

    // The palette and the catalogue come first, so the interior is drawn with them from the start.
    useTheme(preferences_->theme());
    catalogue_ = std::make_unique<MessageCatalogue>(preferences_->language());
    catalogue_->install();
    setLocale(catalogue_->numberLocale());

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* frame = new QVBoxLayout(central);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    topBar_ = new TopBar(*store_, central);
    frame->addWidget(topBar_);

    // Everything below the top bar scrolls under it.
    auto* scroller = new QScrollArea(central);
    scroller->setObjectName(QStringLiteral("mainScroll"));
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFrameShape(QFrame::NoFrame);
    // Not a stop of Tab, where it would hold the keyboard showing nothing: Tab scrolls the page to
    // each control it reaches, and Page Up and Down pass from a control to the page.
    scroller->setFocusPolicy(Qt::NoFocus);
    frame->addWidget(scroller, 1);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    setStyleClass(page, QStringLiteral("page"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    appUpdateBanner_ = new AppUpdateBanner(*appUpdate_, page);
    simulatedBanner_ = new Banner(Banner::Kind::Warning, false, page);
    simulatedBanner_->setObjectName(QStringLiteral("mockBanner"));
    errorBanner_ = new Banner(Banner::Kind::Error, true, page);
    errorBanner_->setObjectName(QStringLiteral("errorBanner"));
    settingsBanner_ = new Banner(Banner::Kind::Warning, true, page);
    settingsBanner_->setObjectName(QStringLiteral("settingsChangedBanner"));
    restoreSettings_ = new QPushButton(settingsBanner_);
    restoreSettings_->setObjectName(QStringLiteral("restorePreviousSettings"));
    settingsBanner_->addAction(restoreSettings_);
    // A box layout gives hidden widgets no room, so the banners are added once in their fixed
    // order and only shown or hidden afterwards.
    pageLayout->addWidget(appUpdateBanner_);
    pageLayout->addWidget(simulatedBanner_);
    pageLayout->addWidget(errorBanner_);
    pageLayout->addWidget(settingsBanner_);

    auto* columnRow = new QHBoxLayout;
    columnRow->setContentsMargins(columnPadding, columnPadding, columnPadding, columnPadding);
    columnRow->setSpacing(0);
    auto* column = new QWidget(page);
    column->setObjectName(QStringLiteral("mainColumn"));
    column->setMaximumWidth(metrics::mainColumnMaxWidth);
    cardColumn_ = new QVBoxLayout(column);
    cardColumn_->setContentsMargins(0, 0, 0, 0);
    cardColumn_->setSpacing(metrics::cardSpacing);
    columnRow->addStretch(1);
    columnRow->addWidget(column, columnStretch);
    columnRow->addStretch(1);
    pageLayout->addLayout(columnRow);
    pageLayout->addStretch(1);
    scroller->setWidget(page);
    setCentralWidget(central);

    // `cards_` is still all null here, so `placeCard` appends, and the layout order follows the
    // index. Later cards replace these in place and keep that order.
    for (std::size_t index = 0; index < cards_.size(); ++index) {
        auto* placeholder = new Card(message(cardTitleKeys[index]), column);
        placeholder->setObjectName(QStringLiteral("cardPlace%1").arg(index));
        placeCard(index, placeholder);
        placeholders_[index] = true;
    }

    // The error is cleared in the store and not just hidden, as `refresh()` would show the banner
    // again for an error still there.
    connect(errorBanner_, &Banner::dismissed, this, [this] { store_->setError(std::nullopt); });
    connect(settingsBanner_, &Banner::dismissed, settingsKeeper_.get(),
            &SettingsKeeper::dismissChangedByUpdate);
    connect(restoreSettings_, &QPushButton::clicked, this,
            [this] { settingsKeeper_->restoreChangedByUpdate(); });
    connect(settingsKeeper_.get(), &SettingsKeeper::changed, this, &MainWindow::refresh);
    lastIndicator_ = new LastIndicator(*store_, preferences_->storage(), this);
    levelRecorder_ =
        new LevelRecorder(*store_, store_->timing().levelPoll, &QDateTime::currentDateTimeUtc, this);
    {
        // Loading the stored choice must not send the signals that a user's click on the box
        // would.
        const QSignalBlocker quiet(topBar_->autoConnectBox());
        topBar_->autoConnectBox()->setChecked(lastIndicator_->connectsAutomatically());
    }
    connect(lastIndicator_, &LastIndicator::portFound, topBar_, &TopBar::choosePort);
    connect(topBar_, &TopBar::autoConnectToggled, lastIndicator_, &LastIndicator::setConnectsAutomatically);
    connect(topBar_, &TopBar::languageToggleRequested, preferences_, &Preferences::toggleLanguage);
    connect(topBar_, &TopBar::themeToggleRequested, preferences_, &Preferences::toggleTheme);
    connect(preferences_, &Preferences::languageChanged, this, &MainWindow::useLanguage);
    connect(preferences_, &Preferences::themeChanged, this, &MainWindow::useTheme);
    connect(store_.get(), &DeviceStore::changed, this, &MainWindow::refresh);

    topBar_->setPreferences(preferences_->language(), preferences_->theme());
    // Comes after everything is made, because `refresh()` uses the top bar, the banners and the
    // catalogue without testing them for null.
    refresh();

    // In a late build the central widget is newer than the splash and would cover it.
    if (splash_) {
        splash_->raise();
    }
}

// The views go before the store they read.
MainWindow::~MainWindow() {
    // Either may be null, when no overlay was given or no interior was built, and deleting null
    // does nothing.
    delete overlay_;
    delete takeCentralWidget();
}

// The interior must be built first, since the cards go into its column. A null argument leaves
// that place as it is.
void MainWindow::setCards(QWidget* liveLevel, QWidget* configuration, QWidget* colourTest,
                          QWidget* firmware) {
    const std::array<QWidget*, 4> given{liveLevel, configuration, colourTest, firmware};
    for (std::size_t index = 0; index < given.size(); ++index) {
        // A card already in its place is skipped; `placeCard` would otherwise delete the very
        // widget it is placing.
        if (given[index] && given[index] != cards_[index]) {
            placeCard(index, given[index]);
            placeholders_[index] = false;
        }
    }
}

void MainWindow::placeCard(std::size_t index, QWidget* card) {
    auto* previous = cards_[index];
    cards_[index] = card;
    if (previous) {
        // `replaceWidget` returns the old layout item, which the caller then owns. Deleting the
        // item does not delete its widget, so the previous card is deleted separately.
        delete cardColumn_->replaceWidget(previous, card);
        delete previous;
    } else {
        cardColumn_->addWidget(card);
    }
}

// Passing null removes the overlay. The one before is deleted, so a caller must not keep using it.
// Like `refresh()`, this needs the interior.
void MainWindow::setUpdateOverlay(QWidget* overlay) {
    if (overlay_ == overlay) {
        return;
    }
    delete overlay_;
    overlay_ = overlay;
    if (overlay_) {
        overlay_->setParent(this);
        overlay_->setGeometry(rect());
        overlay_->raise();
        if (splash_) {
            splash_->raise();
        }
    }
    // `setParent` leaves the overlay hidden. The snapshot includes the overlay's pointer, so a new
    // overlay makes this call go through and show it if an update is blocking the window.
    refresh();
}

void MainWindow::useLanguage(const QString& language) {
    auto next = std::make_unique<MessageCatalogue>(language);
    next->install();
    // Replacing the old one uninstalls it; every widget then hears of the change.
    catalogue_ = std::move(next);
    setLocale(catalogue_->numberLocale());
    if (topBar_) {
        topBar_->setPreferences(preferences_->language(), preferences_->theme());
    }
}

// `buildInterior()` calls this before the top bar exists, and the splash may not be made yet or
// may be gone already, so both are tested.
void MainWindow::useTheme(const QString& theme) {
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        quorvane::applyTheme(*application, theme);
    }
    if (topBar_) {
        topBar_->setPreferences(preferences_->language(), preferences_->theme());
    }
    if (splash_) {
        splash_->setTheme(theme);
    }
}

// The top bar is refreshed on each call, the rest only when the snapshot differs. A reading that
// changes none of the listed values stops at the comparison. Whatever is shown further down must
// therefore have its source in `Shown`, or its changes will be missed; the language is there
// because the texts depend on it.
void MainWindow::refresh() {
    const auto& store = *store_;
    topBar_->refresh();
    Shown now{catalogue_->language(),
              overlay_.data(),
              store.updateBlocking(),
              store.update().has_value(),
              store.isSimulated(),
              store.error(),
              store.errorKind(),
              settingsKeeper_->changedByUpdate().has_value(),
              store.busy()};
    if (shown_ == now) {
        return;
    }
    // Stored before the widgets change, so a `refresh()` entered meanwhile with the same state
    // returns at once.
    shown_ = std::move(now);
    if (overlay_) {
        overlay_->setVisible(store.updateBlocking() && store.update().has_value());
    }
    appUpdateBanner_->setBlocked(store.updateBlocking());
    simulatedBanner_->setVisible(store.isSimulated());
    // The option goes in twice: as part of the message, and as the code that the banner looks for
    // in it to set in monospace.
    simulatedBanner_->setText(message("mockBanner", {{u"option", mockOption}}), mockOption);
    const auto& error = store.error();
    errorBanner_->setVisible(error.has_value());
    // `value_or` gives a copy, so the hint is added to the shown text and not to the store's
    // error. No code is passed to the banner, so the text stays plain and the line break is kept.
    auto errorText = error.value_or(QString());
    if (store.errorKind() == ErrorKind::PortAccessDenied) {
        // The failure stays as the system gave it; the way out follows on a line of its own.
        errorText += u'\n' + message("portAccessHint");
    }
    errorBanner_->setText(errorText);
    settingsBanner_->setVisible(settingsKeeper_->changedByUpdate().has_value());
    settingsBanner_->setText(message("settingsChangedByUpdate"));
    restoreSettings_->setText(message("restorePreviousSettings"));
    // `busy` is part of the snapshot for this button: a restore cannot be started while the store
    // is busy or an update blocks the window.
    restoreSettings_->setEnabled(!store.busy() && !store.updateBlocking());
}

void MainWindow::retitlePlaceholders() {
    for (std::size_t index = 0; index < cards_.size(); ++index) {
        // The flag is what makes the cast valid: only the window's own placeholders are known to
        // be `Card` objects, while a card given to `setCards` may be any widget.
        if (placeholders_[index]) {
            static_cast<Card*>(cards_[index])->setTitle(message(cardTitleKeys[index]));
        }
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A language change can arrive before the interior exists, when `refresh()` would use a null
    // top bar. The titles are set separately, since `refresh()` does not touch them and may return
    // early.
    if (event->type() == QEvent::LanguageChange && topBar_) {
        refresh();
        retitlePlaceholders();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // With a colour held, the first close is ignored and starts the release. Closes during the
    // release are ignored too, without starting a second one. When it is done, `closeReleased_` is
    // set and `close()` comes back here, passes this test and is accepted. The flag lets that pass
    // through whatever `ledHeld()` then says, so the window cannot loop between release and close.
    // With nothing held, the first close is accepted directly.
    if (!closeReleased_ && (releasingForClose_ || store_->ledHeld())) {
        // The indicator goes back to live colours before the window goes; close again after.
        event->ignore();
        if (!releasingForClose_) {
            releasingForClose_ = true;
            QCoro::connect(store_->releaseForClose(), this, [this] {
                closeReleased_ = true;
                close();
            });
        }
        return;
    }
    Q_EMIT closing();
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // No layout manages the overlay, so its size has to follow the window here.
    if (overlay_) {
        overlay_->setGeometry(rect());
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window is shown again after being hidden, but the build and the update check are to be
    // queued only once.
    if (!firstShown_) {
        firstShown_ = true;
        // The check loads the network and TLS libraries; neither the first frame nor the
        // interior waits for them.
        afterFirstFrame(*this, [this] {
            // Built before the check starts, so the update banner is already connected to the
            // state when a result arrives.
            buildInterior();
            appUpdate_->checkOnce();
        });
    }
}

} // namespace quorvane
