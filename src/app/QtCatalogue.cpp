/*
 * Keeps at most one Qt translator installed and swaps it as the language changes; follow() routes
 * both the current language and later changes through use().
 */
#include "QtCatalogue.h"

#include "views/window/Preferences.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quorvane::app {

QtCatalogue::QtCatalogue(QString folder, QObject* parent)
    : QObject(parent)
    , folder_(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : std::move(folder)) {
}

QtCatalogue::~QtCatalogue() {
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
    }
}

bool QtCatalogue::use(const QString& language) {
    // The old catalogue goes before the new one is tried, so a failed load does not leave the
    // previous language showing.
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    // Qt's texts are written in English.
    if (language == u"en") {
        return true;
    }
    auto next = std::make_unique<QTranslator>();
    if (!next->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), folder_)) {
        return false;
    }
    // Installing does not transfer ownership, so translator_ must keep the object alive while it
    // is installed.
    QCoreApplication::installTranslator(next.get());
    translator_ = std::move(next);
    return true;
}

void QtCatalogue::follow(Preferences& preferences) {
    use(preferences.language());
    connect(&preferences, &Preferences::languageChanged, this, &QtCatalogue::use);
}

} // namespace quorvane::app
