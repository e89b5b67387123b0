#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <memory>

class QTranslator;

namespace quorvane {

// One language of the window: its locale, its number formatter and its compiled message
// catalogue (":/i18n/quorvane_<code>.qm", from translations/quorvane_<code>.ts, whose language
// attribute gives the locale: a third language is a new .ts file). Texts are read with `message()`
// (Messages.h) once the catalogue is installed.
//
// Messages that choose between texts are separate keys or a fill rule:
// - themeToggleLight / themeToggleDark: the toggle's text for the theme it switches to;
// - updatingFirmware / updatingFirmwareWithoutVersion: the overlay heading with or without a version;
// - blockerNoBundledImage, blockerPreUpdateFirmware, blockerNotBootloaderManaged,
//   blockerSecurityFloor: the blocker text of each update reason code;
// - unsavedChanges: {s} is "s" when {count} is above 1, else empty (`pluralSuffix`);
// - thresholdOrder: {labels} are the threshold labels joined by " < ".
class MessageCatalogue {
public:
    static constexpr QStringView english = u"en";
    static constexpr QStringView french = u"fr";

    // The catalogue of that language code ("en", "fr"): any code without a catalogue, none
    // included, gives the English one.
    explicit MessageCatalogue(QStringView languageCode = english);
    ~MessageCatalogue();
    MessageCatalogue(MessageCatalogue&&) noexcept;
    MessageCatalogue& operator=(MessageCatalogue&&) noexcept;
    MessageCatalogue(const MessageCatalogue&) = delete;
    MessageCatalogue& operator=(const MessageCatalogue&) = delete;

    // "en" or "fr": the code of the catalogue actually loaded.
    const QString& language() const { return language_; }
    // "en-GB" or "fr-FR", as the catalogue file names it.
    QString locale() const;

    // `value` with exactly `decimals` decimals, halves away from zero from the exact value, in this
    // language's decimal sign and digit grouping (5.25 with one decimal: "5.3" / "5,3").
    QString num(double value, int decimals = 0) const;
    // The locale `num` writes in; widgets that format numbers themselves take it (QWidget::setLocale).
    const QLocale& numberLocale() const { return numberLocale_; }

    // Makes this catalogue the one that `message()` reads, ahead of any installed before; it stays
    // installed until this catalogue is destroyed. Requires the application object.
    void install() const;

private:
    QString language_;
    QString localeName_;
    QLocale numberLocale_;
    std::unique_ptr<QTranslator> translator_;
};

// `value` with exactly `decimals` decimals, halves away from zero from the exact value, with the
// sign, decimal sign and digit grouping of `locale` (three-digit groups).
QString formatNumber(const QLocale& locale, double value, int decimals);

// The {s} of unsavedChanges: "s" for more than one, else nothing, in both languages.
QString pluralSuffix(int count);

} // namespace quorvane
