#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

class QSettings;

namespace quorvane {

// What the system says about the user's language and colour scheme, the fallback of preferences
// that were never stored.
struct SystemPreferences {
    QStringList preferredLanguages;   // most preferred first, e.g. "fr-CA"
    QString language;                 // used when the list is empty, e.g. "fr_CA"
    std::optional<bool> prefersLight; // none when the system cannot say

    // Asks the running application. Call it before any palette of ours is set on the application,
    // since the colour scheme is read from the palette the platform gave it.
    static SystemPreferences current();
};

// The user's language ("en" / "fr") and theme ("dark" / "light"), read once at start from the
// settings (else from the system) and written back whenever they take a value, the first one
// included. A store that cannot be read counts as empty; a failed write keeps the choice for this
// run only. Neither is reported.
class Preferences : public QObject {
    Q_OBJECT

public:
    static constexpr QStringView languageKey = u"quorvane.lang";
    static constexpr QStringView themeKey = u"quorvane.theme";

    Preferences(const SystemPreferences& system, std::unique_ptr<QSettings> store, QObject* parent = nullptr);
    ~Preferences() override;

    const QString& language() const { return language_; }
    const QString& theme() const { return theme_; }
    // Where the preferences are kept, for the other choices the window remembers.
    QSettings& storage() const { return *store_; }

    // "en" <-> "fr".
    void toggleLanguage();
    // "dark" -> "light", anything else -> "dark".
    void toggleTheme();

Q_SIGNALS:
    void languageChanged(const QString& language);
    void themeChanged(const QString& theme);

private:
    void store(QStringView key, const QString& value);

    std::unique_ptr<QSettings> store_;
    QString language_;
    QString theme_;
};

} // namespace quorvane
