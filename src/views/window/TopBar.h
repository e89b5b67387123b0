#pragma once

#include "device/DeviceModel.h"
#include "device/PortInfo.h"
#include "store/ConnectionState.h"

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringView>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvane {

class BatteryGauge;
class Button;
class ConnectionDot;
class DeviceStore;
class ThemeToggle;

// The bar across the top of the window: the brand, the connection state, the battery, the port
// chooser with the connect button, and the language and theme toggles. It draws from the store on
// `refresh()`, keeping its widgets; its one state of its own is the port the user chose. It wraps
// onto two lines when the window is too narrow for one.
class TopBar : public QFrame {
    Q_OBJECT

public:
    // The application's version as the bar shows it.
    static constexpr QStringView version = u"1.0.4";

    // `store` must outlive the bar.
    explicit TopBar(DeviceStore& store, QWidget* parent = nullptr);

    // The preferences the toggles show: "en"/"fr" and "dark"/"light".
    void setPreferences(const QString& language, const QString& theme);
    // Sets every part from the store, the preferences and the installed catalogue.
    void refresh();

    // The port the chooser shows: the chosen one while it is listed, else the first, else none.
    static std::optional<QString> shownPortPath(const QList<PortInfo>& ports,
                                                const std::optional<QString>& chosen);
    // Whether the bar is laid out on two lines.
    bool isWrapped() const;
    // Shows `path` in the chooser, as if the user had picked it, while it is listed.
    void choosePort(const QString& path);
    // The "Connect automatically" box, shown with the chooser.
    QCheckBox* autoConnectBox() const { return autoConnect_; }

    // Narrow enough for the two-line form.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void languageToggleRequested();
    void themeToggleRequested();
    void autoConnectToggled(bool connect);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the bar shows depends on these alone (and on the language); the store also changes
    // with every reading.
    struct Shown {
        ConnectionState state = ConnectionState::Disconnected;
        std::optional<QString> portPath;
        std::optional<BatteryStatus> battery;
        QList<PortInfo> ports;
        bool canEnumerate = false;
        std::optional<QString> chosenPath;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    Shown shownNow() const;
    void refreshChooser();
    void refreshConnectButton();
    // Enables or disables the connect button; the keyboard it held stays on the bar meanwhile, and
    // goes back to it when it is enabled again, unless it now disconnects.
    void enableConnectButton(bool enabled);
    void refreshToggles();
    void connectOrDisconnect();
    void updateWrapping();

    DeviceStore& store_;
    std::optional<Shown> shown_;
    QString language_ = QStringLiteral("en");
    QString theme_ = QStringLiteral("dark");
    // The path the user picked, until it leaves the list.
    std::optional<QString> chosenPath_;
    // The bar holds the keyboard for the disabled connect button.
    bool keyboardParked_ = false;
    QList<PortInfo> listedPorts_;
    QCheckBox* autoConnect_ = nullptr;

    QBoxLayout* rows_;
    QWidget* brand_;
    // The logo is painted on the brand, not a widget of its own: decoration that assistive tools
    // do not list (the heading beside it says the same).
    QPixmap logo_;
    QWidget* controls_;
    QLabel* version_;
    ConnectionDot* dot_;
    QLabel* stateText_;
    BatteryGauge* battery_;
    QComboBox* chooser_;
    Button* connectButton_;
    QPushButton* languageToggle_;
    ThemeToggle* themeToggle_;
};

} // namespace quorvane
