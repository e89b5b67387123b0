/*
 * Shows the device store's connection, battery and ports in the top bar, and turns clicks into
 * store calls or requests to its owner. refresh() compares a snapshot of what it would show with
 * the last one shown; if they differ, it updates the texts, the chooser, the connect button, the
 * toggles and finally the wrapping. The user's port choice is held in chosenPath_ and falls back
 * to the first listed port when it disappears. Language and theme arrive apart from the store,
 * through setPreferences, and a language change clears the snapshot so that all texts are fetched
 * again.
 */
#include "TopBar.h"

#include "ConnectionDot.h"
#include "ThemeToggle.h"
#include "store/DeviceStore.h"
#include "views/i18n/Messages.h"
#include "views/level/BatteryGauge.h"
#include "views/style/Button.h"
#include "views/style/PressOnEnter.h"
#include "views/style/Style.h"
#include "views/style/ThemePalette.h"
#include "views/style/ViewHelpers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>

#include <utility>

namespace quorvane {

namespace {

constexpr int wrappedRowSpacing = 8;
constexpr int chooserMinimumWidth = 160;
// In pixels, as it is set as absolute spacing, unlike the percentage below.
constexpr double headingLetterSpacing = 0.2;
constexpr double languageLetterSpacing = 4; // per cent: 0.04 em

// The logo at 28 pixels with its rounded corners, drawn from our SVG.
QPixmap logoPixmap(qreal devicePixelRatio) {
    const int side = metrics::logoSize;
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents, and the clip below leaves the corners unpainted, so
    // they must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(0, 0, side, side), metrics::logoRadius, metrics::logoRadius);
    painter.setClipPath(corners);
    painter.drawImage(QRectF(0, 0, side, side),
                      svgPicture(QStringLiteral(":/pictures/logo.svg"), pixmap.size(), devicePixelRatio));
    return pixmap;
}

// Returns the concrete type, so that the theme toggle keeps its own methods while both buttons
// share size, cursor and key handling.
template <typename Toggle>
Toggle* makeToggle(const QString& name, const QString& classes, QWidget* parent) {
    auto* toggle = new Toggle(parent);
    toggle->setObjectName(name);
    setStyleClass(toggle, classes);
    toggle->setAutoDefault(false);
    toggle->setFixedSize(metrics::toggleSize, metrics::toggleSize);
    toggle->setCursor(Qt::PointingHandCursor);
    new PressOnEnter(*toggle);
    return toggle;
}

} // namespace

// The inner widgets take brand_ and controls_ as parents, so those two members must be initialised
// before them, which C++ does in order of declaration.
TopBar::TopBar(DeviceStore& store, QWidget* parent)
    : QFrame(parent)
    , store_(store)
    , rows_(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , brand_(new QWidget(this))
    , controls_(new QWidget(this))
    , version_(new QLabel(QStringLiteral("v") + version.toString(), brand_))
    , dot_(new ConnectionDot(controls_))
    , stateText_(new QLabel(controls_))
    , battery_(new BatteryGauge(controls_))
    , chooser_(new QComboBox(controls_))
    , connectButton_(new Button(QString(), Button::Variant::Primary, controls_))
    , languageToggle_(makeToggle<QPushButton>(QStringLiteral("languageToggle"),
                                              QStringLiteral("toggle toggle-lang"), controls_))
    , themeToggle_(
          makeToggle<ThemeToggle>(QStringLiteral("themeToggle"), QStringLiteral("toggle"), controls_)) {
    setObjectName(QStringLiteral("topBar"));
    setStyleClass(this, QStringLiteral("topbar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The brand.
    brand_->setObjectName(QStringLiteral("brand"));
    // The logo is no child widget: eventFilter paints it on brand_, so the layout has to leave
    // room for it.
    logo_ = logoPixmap(devicePixelRatioF());
    brand_->installEventFilter(this);
    auto* heading = new QLabel(QStringLiteral("Quorvane"), brand_);
    heading->setObjectName(QStringLiteral("productHeading"));
    setStyleClass(heading, QStringLiteral("product-heading"));
    auto headingFont = heading->font();
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, headingLetterSpacing);
    heading->setFont(headingFont);
    version_->setObjectName(QStringLiteral("appVersion"));
    setStyleClass(version_, QStringLiteral("version"));
    auto* brandLayout = new QHBoxLayout(brand_);
    brandLayout->setContentsMargins(0, 0, 0, 0);
    brandLayout->setSpacing(10);
    // A spacer takes no spacing of the layout after it: the logo's room and its gap.
    brandLayout->addSpacing(metrics::logoSize + brandLayout->spacing());
    // The layout knows nothing of the logo's height, so without this a low text row could cut it
    // off.
    brand_->setMinimumHeight(metrics::logoSize);
    brandLayout->addWidget(heading, 0, Qt::AlignVCenter);
    brandLayout->addWidget(version_, 0, Qt::AlignBaseline);

    // The connection group: the dot's own margin holds its glow and spaces it from the text.
    stateText_->setObjectName(QStringLiteral("stateText"));
    setStyleClass(stateText_, QStringLiteral("state-text"));
    // A port path is shown as it is; by default a label would guess from the content whether it is
    // rich text.
    stateText_->setTextFormat(Qt::PlainText);
    auto* connection = new QHBoxLayout;
    connection->setContentsMargins(0, 0, 0, 0);
    connection->setSpacing(metrics::connectionSpacing);
    auto* dotAndText = new QHBoxLayout;
    dotAndText->setContentsMargins(0, 0, 0, 0);
    dotAndText->setSpacing(0);
    dotAndText->addWidget(dot_, 0, Qt::AlignVCenter);
    dotAndText->addWidget(stateText_, 0, Qt::AlignVCenter);
    connection->addLayout(dotAndText);
    connection->addWidget(battery_, 0, Qt::AlignVCenter);

    chooser_->setObjectName(QStringLiteral("portChooser"));
    // The chooser's width follows its port labels, so a new list can change whether the bar fits
    // on one line.
    chooser_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    chooser_->setMinimumWidth(chooserMinimumWidth);
    connectButton_->setObjectName(QStringLiteral("connectButton"));
    autoConnect_ = new QCheckBox(controls_);
    autoConnect_->setObjectName(QStringLiteral("connectAutomatically"));
    setStyleClass(autoConnect_, QStringLiteral("state-text"));

    auto languageFont = languageToggle_->font();
    // 100 + 4 makes 104 per cent of the normal letter advance.
    languageFont.setLetterSpacing(QFont::PercentageSpacing, 100 + languageLetterSpacing);
    languageToggle_->setFont(languageFont);

    auto* controlsLayout = new QHBoxLayout(controls_);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->setSpacing(metrics::topBarSpacing);
    controlsLayout->addLayout(connection);
    controlsLayout->addWidget(chooser_, 0, Qt::AlignVCenter);
    controlsLayout->addWidget(autoConnect_, 0, Qt::AlignVCenter);
    controlsLayout->addWidget(connectButton_, 0, Qt::AlignVCenter);
    controlsLayout->addWidget(languageToggle_, 0, Qt::AlignVCenter);
    controlsLayout->addWidget(themeToggle_, 0, Qt::AlignVCenter);
    controls_->setObjectName(QStringLiteral("topBarControls"));

    rows_->setContentsMargins(metrics::topBarHorizontal, metrics::topBarVertical, metrics::topBarHorizontal,
                              metrics::topBarVertical);
    rows_->setSpacing(metrics::topBarSpacing);
    // The one-line form must not hold the bar wider than the two-line form needs.
    rows_->setSizeConstraint(QLayout::SetNoConstraint);
    rows_->addWidget(brand_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    rows_->addWidget(controls_, 0, Qt::AlignRight | Qt::AlignVCenter);

    // `activated` reports the user's picks and not index changes made by code, so refreshChooser
    // cannot turn its fallback into a choice. The placeholder entry has an empty path, which
    // counts as no choice.
    connect(chooser_, &QComboBox::activated, this, [this](int index) {
        const auto path = chooser_->itemData(index).toString();
        chosenPath_ = path.isEmpty() ? std::nullopt : std::optional(path);
        refreshConnectButton();
    });
    connect(connectButton_, &QPushButton::clicked, this, &TopBar::connectOrDisconnect);
    connect(autoConnect_, &QCheckBox::toggled, this, &TopBar::autoConnectToggled);
    // A click leaves language_ and theme_ as they are; setPreferences is where they take new
    // values.
    connect(languageToggle_, &QPushButton::clicked, this, &TopBar::languageToggleRequested);
    connect(themeToggle_, &QPushButton::clicked, this, &TopBar::themeToggleRequested);
    // shown_ is still empty here, so this call differs from the snapshot and fills in everything.
    refresh();
}

void TopBar::setPreferences(const QString& language, const QString& theme) {
    language_ = language;
    // The dot and the gauge depend on the theme alone, but the toggles' texts depend on the
    // language too and are renewed on each call.
    if (theme_ != theme) {
        theme_ = theme;
        const auto colours = ThemePalette::forTheme(theme_);
        dot_->setColours(colours);
        battery_->setColours(colours);
    }
    refreshToggles();
}

void TopBar::choosePort(const QString& path) {
    // Set before the chooser is refreshed, which drops it again if the store does not list that
    // port; the first port is then shown.
    chosenPath_ = path;
    refreshChooser();
    refreshConnectButton();
}

// With ports A and B, a choice of B gives B, while a choice of C or none gives A. An empty list
// gives none, even if a port was chosen.
std::optional<QString> TopBar::shownPortPath(const QList<PortInfo>& ports,
                                             const std::optional<QString>& chosen) {
    if (chosen &&
        std::any_of(ports.begin(), ports.end(), [&](const PortInfo& port) { return port.path == *chosen; })) {
        return chosen;
    }
    if (!ports.isEmpty()) {
        return ports.first().path;
    }
    return std::nullopt;
}

// The width is that of the wider part, not of both side by side, so the bar can shrink far enough
// to wrap. With parts of 200 and 600 pixels, it asks for 600 plus the margins.
QSize TopBar::minimumSizeHint() const {
    const auto margins = rows_->contentsMargins();
    const int widest = std::max(brand_->minimumSizeHint().width(), controls_->minimumSizeHint().width());
    return {margins.left() + widest + margins.right(), QFrame::minimumSizeHint().height()};
}

bool TopBar::isWrapped() const {
    return rows_->direction() == QBoxLayout::TopToBottom;
}

// Must hold each store value that refresh() and its helpers show. One left out could change while
// the snapshots still compare equal, and the bar would keep the old display.
TopBar::Shown TopBar::shownNow() const {
    return {store_.state(), store_.portPath(),     store_.battery(),
            store_.ports(), store_.canEnumerate(), chosenPath_};
}

void TopBar::refresh() {
    if (shown_ == shownNow()) {
        return;
    }
    const auto state = store_.state();
    const bool connected = state == ConnectionState::Connected;
    dot_->setState(state);
    stateText_->setText(connected                              ? store_.portPath().value_or(QString())
                        : state == ConnectionState::Connecting ? message("connecting")
                                                               : message("notConnected"));
    const auto& battery = store_.battery();
    // The gauge gets a new status only when it is to be seen, so it keeps its last one while
    // hidden.
    const bool showBattery = connected && battery && battery->present;
    if (showBattery) {
        battery_->setStatus(*battery);
    }
    battery_->setVisible(showBattery);
    version_->setToolTip(message("appVersionTitle"));
    refreshChooser();
    refreshConnectButton();
    refreshToggles();
    // Comes after the texts and visibilities are set, because the wrapping is worked out from the
    // size hints they change.
    updateWrapping();
    // After the chooser, which may have let go of a port that left the list.
    shown_ = shownNow();
}

void TopBar::refreshChooser() {
    const auto ports = store_.ports();
    if (chosenPath_ && !std::any_of(ports.begin(), ports.end(),
                                    [this](const PortInfo& port) { return port.path == *chosenPath_; })) {
        // The chosen port went away: follow the first one from now on.
        chosenPath_.reset();
    }
    // Clearing and filling the list moves the current index, which would otherwise be signalled as
    // a change.
    const QSignalBlocker quiet(chooser_);
    // An unchanged list keeps its items. The count covers the first call with no ports, when the
    // two empty lists are equal but there is no placeholder yet.
    if (ports != listedPorts_ || chooser_->count() == 0) {
        listedPorts_ = ports;
        chooser_->clear();
        for (const auto& port : ports) {
            chooser_->addItem(port.label, port.path);
        }
    }
    if (ports.isEmpty()) {
        if (chooser_->count() == 0) {
            chooser_->addItem(QString(), QString());
        }
        // Set on each call, not just when the placeholder is added, so that its text follows the
        // language.
        chooser_->setItemText(0, message("noDeviceFound"));
    }
    const auto shown = shownPortPath(ports, chosenPath_);
    // Without a port to show, index 0 is the placeholder.
    chooser_->setCurrentIndex(shown ? chooser_->findData(*shown) : 0);
    const auto state = store_.state();
    const bool choosing = state != ConnectionState::Connected && store_.canEnumerate();
    chooser_->setVisible(choosing);
    autoConnect_->setVisible(choosing);
    autoConnect_->setText(message("connectAutomatically"));
    autoConnect_->setToolTip(message("connectAutomaticallyTitle"));
    chooser_->setEnabled(state != ConnectionState::Connecting && !ports.isEmpty());
}

// Picks text and state by the same cases as connectOrDisconnect, so a change to one must be
// matched in the other. Without enumeration no port is needed, and a connection attempt in
// progress is what disables the button.
void TopBar::refreshConnectButton() {
    const auto state = store_.state();
    if (state == ConnectionState::Connected) {
        connectButton_->setVariant(Button::Variant::Danger);
        connectButton_->setText(message("disconnect"));
        enableConnectButton(true);
        return;
    }
    connectButton_->setVariant(Button::Variant::Primary);
    const bool connecting = state == ConnectionState::Connecting;
    if (store_.canEnumerate()) {
        connectButton_->setText(message("connect"));
        enableConnectButton(!connecting && shownPortPath(store_.ports(), chosenPath_).has_value());
    } else {
        connectButton_->setText(message("chooseDevice"));
        enableConnectButton(!connecting);
    }
}

void TopBar::enableConnectButton(bool enabled) {
    // Asks for the window's focus widget rather than hasFocus(), so it also works while the window
    // is inactive. The focus has to move before the button is disabled, since disabling it makes
    // Qt pass the focus on.
    if (!enabled && window()->focusWidget() == connectButton_) {
        // Qt would pass the keyboard on to the language toggle, where the next Space switches the
        // language; the bar keeps it while the button cannot take it.
        setFocus(Qt::OtherFocusReason);
        keyboardParked_ = true;
    }
    connectButton_->setEnabled(enabled);
    // After a failed attempt the button is Primary again and takes the keyboard back. After a
    // successful one it is Danger, so the focus stays on the bar and the next Space does not
    // disconnect. The flag is cleared either way, and focus the user has moved elsewhere is left
    // alone. Callers must set the variant before calling this.
    if (enabled && std::exchange(keyboardParked_, false) && window()->focusWidget() == this &&
        connectButton_->variant() != Button::Variant::Danger) {
        connectButton_->setFocus(Qt::OtherFocusReason);
    }
}

void TopBar::refreshToggles() {
    // Any language other than "fr" is treated as English.
    const bool french = language_ == u"fr";
    languageToggle_->setText(message("langToggleLabel"));
    const auto languageName = message("langToggle");
    languageToggle_->setToolTip(languageName);
    languageToggle_->setAccessibleName(languageName);
    // Its name is written in the language it switches to.
    languageToggle_->setLocale(french ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                      : QLocale(QLocale::French, QLocale::France));

    const bool dark = theme_ == u"dark";
    themeToggle_->setTheme(theme_);
    // Names the theme a click leads to, not the current one.
    const auto themeName = message(dark ? "themeToggleLight" : "themeToggleDark");
    themeToggle_->setToolTip(themeName);
    themeToggle_->setAccessibleName(themeName);
}

void TopBar::connectOrDisconnect() {
    if (store_.state() == ConnectionState::Connected) {
        [[maybe_unused]] auto disconnecting = store_.disconnect();
        return;
    }
    if (store_.canEnumerate()) {
        // Worked out again at the click, because the ports may have changed since the button was
        // enabled; with none left, nothing happens.
        const auto path = shownPortPath(store_.ports(), chosenPath_);
        if (!path) {
            return;
        }
        [[maybe_unused]] auto connecting = store_.connect(path);
    } else {
        // Without a list there is no path to name, so the store is called with none.
        [[maybe_unused]] auto connecting = store_.connect(std::nullopt);
    }
}

void TopBar::updateWrapping() {
    const auto margins = rows_->contentsMargins();
    // Added up from the two parts, not taken from the layout, whose own hint depends on the
    // current direction. With margins of 20, a spacing of 12 and parts of 200 and 600 pixels, the
    // line needs 852: a width of 851 wraps, 852 does not.
    const int oneLine = margins.left() + brand_->sizeHint().width() + metrics::topBarSpacing +
                        controls_->sizeHint().width() + margins.right();
    const bool wrap = width() < oneLine;
    // Changing the direction lays the bar out again and may resize it, which leads back here; the
    // second call then ends at this test.
    if (wrap == isWrapped()) {
        return;
    }
    rows_->setDirection(wrap ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    rows_->setSpacing(wrap ? wrappedRowSpacing : metrics::topBarSpacing);
    rows_->setAlignment(controls_, (wrap ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
}

void TopBar::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // A new language changes none of the values in the snapshot, so refresh() would return at
        // once if it were kept.
        shown_.reset();
        refresh();
    }
}

bool TopBar::eventFilter(QObject* watched, QEvent* event) {
    // The filter runs before brand_ handles its own paint event. The event is then passed on, so
    // brand_ still paints as usual.
    if (watched == brand_ && event->type() == QEvent::Paint) {
        QPainter painter(brand_);
        painter.drawPixmap(QPoint(0, (brand_->height() - metrics::logoSize) / 2), logo_);
    }
    return QFrame::eventFilter(watched, event);
}

void TopBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    updateWrapping();
}

} // namespace quorvane
