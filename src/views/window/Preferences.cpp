#include "Preferences.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

#include <utility>

namespace quorvane {

namespace {

const QString english = QStringLiteral("en");
const QString french = QStringLiteral("fr");
const QString dark = QStringLiteral("dark");
const QString light = QStringLiteral("light");

std::optional<QString> storedValue(const QSettings& store, QStringView key, const QString& first,
                                   const QString& second) {
    if (store.status() != QSettings::NoError) {
        return std::nullopt;
    }
    const auto value = store.value(key.toString()).toString();
    if (value == first || value == second) {
        return value;
    }
    return std::nullopt;
}

QString systemLanguage(const SystemPreferences& system) {
    const auto first =
        system.preferredLanguages.isEmpty() ? system.language : system.preferredLanguages.first();
    return first.toLower().startsWith(french) ? french : english;
}

} // namespace

SystemPreferences SystemPreferences::current() {
    const auto locale = QLocale::system();
    SystemPreferences system{.preferredLanguages = locale.uiLanguages(), .language = locale.name()};
    // Qt 6.4 has no colour-scheme query. A platform theme that knows the desktop's colours hands
    // them over as the application palette; one that knows nothing hands over Qt's own Fusion
    // palette, which says nothing about the user's wish.
    const auto fusion = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto palette = QGuiApplication::palette();
    if (fusion && palette.color(QPalette::Window) != fusion->standardPalette().color(QPalette::Window)) {
        system.prefersLight = palette.color(QPalette::Window).lightnessF() >= 0.5;
    }
    return system;
}

Preferences::Preferences(const SystemPreferences& system, std::unique_ptr<QSettings> store, QObject* parent)
    : QObject(parent)
    , store_(std::move(store))
    , language_(storedValue(*store_, languageKey, english, french).value_or(systemLanguage(system)))
    , theme_(storedValue(*store_, themeKey, light, dark)
                 .value_or(system.prefersLight.value_or(false) ? light : dark)) {
    // Written back only where the file does not hold them yet: each write replaces the file under
    // a lock and waits for the disk, which a start need not do when nothing changed.
    bool changed = false;
    for (const auto& [key, value] : {std::pair(themeKey, theme_), std::pair(languageKey, language_)}) {
        if (store_->value(key.toString()) != QVariant(value)) {
            store_->setValue(key.toString(), value);
            changed = true;
        }
    }
    if (changed) {
        store_->sync();
    }
}

Preferences::~Preferences() = default;

void Preferences::toggleLanguage() {
    language_ = language_ == english ? french : english;
    store(languageKey, language_);
    Q_EMIT languageChanged(language_);
}

void Preferences::toggleTheme() {
    theme_ = theme_ == dark ? light : dark;
    store(themeKey, theme_);
    Q_EMIT themeChanged(theme_);
}

void Preferences::store(QStringView key, const QString& value) {
    store_->setValue(key.toString(), value);
    store_->sync();
}

} // namespace quorvane
