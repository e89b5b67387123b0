#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTranslator;

namespace quorvane {
class Preferences;
}

namespace quorvane::app {

// Qt's own texts (standard buttons, the context menu of a text field, Qt's dialogs) in the window's
// language: Qt's catalogue "qtbase_<code>" from Qt's translations folder (Debian's
// qt6-translations-l10n), installed while that language is chosen. English needs none. A language
// whose catalogue is missing leaves Qt's texts in English.
class QtCatalogue : public QObject {
    Q_OBJECT

public:
    // `folder`: where Qt's catalogues lie; Qt's own translations folder by default.
    explicit QtCatalogue(QString folder = {}, QObject* parent = nullptr);
    ~QtCatalogue() override;

    // Installs the catalogue of `language` ("en", "fr") in place of the one before; true when it
    // was found or none is needed.
    bool use(const QString& language);
    // Uses the preferences' language now and whenever it changes.
    void follow(Preferences& preferences);

private:
    QString folder_;
    std::unique_ptr<QTranslator> translator_;
};

} // namespace quorvane::app
