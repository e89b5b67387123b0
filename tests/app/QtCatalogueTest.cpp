// Qt's own texts follow the window's language: a standard button and the context menu of a text
// field read in French once French is chosen, in English again after, and a folder without Qt's
// catalogues leaves them in English.
#include "app/QtCatalogue.h"

#include "views/window/Preferences.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorvane;
using namespace quorvane::app;

namespace {

// The box must have been built with Cancel, since button() returns null for a button it lacks.
QString cancelText(const QDialogButtonBox& box) {
    return box.button(QDialogButtonBox::Cancel)->text();
}

// The context menu a right click on the field opens, its entries as shown.
QStringList contextMenu(QLineEdit& field) {
    // The caller owns the menu Qt creates here; the texts are copied out before it is deleted on
    // return.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const auto* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

} // namespace

class QtCatalogueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheChosenLanguage() {
        QTemporaryDir folder;
        Preferences preferences(
            SystemPreferences{.preferredLanguages = {QStringLiteral("en-GB")}},
            std::make_unique<QSettings>(folder.filePath(QStringLiteral("p.ini")), QSettings::IniFormat));
        QtCatalogue catalogue;
        // The English system preference starts the preferences in English, so the first toggle
        // gives fr and the second gives English again.
        catalogue.follow(preferences);
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QLineEdit field;
        QCOMPARE(cancelText(box), QStringLiteral("Cancel"));
        QVERIFY(contextMenu(field).contains(QStringLiteral("&Copy\tCtrl+C")));

        preferences.toggleLanguage();
        QCOMPARE(preferences.language(), QStringLiteral("fr"));
        // The box was built before the toggle, so its existing button has to change its text. The
        // event loop runs until it does. The field's menu is built anew at each call and needs no
        // such wait.
        QTRY_COMPARE(cancelText(box), QStringLiteral("Annuler"));
        QVERIFY2(contextMenu(field).contains(QStringLiteral("Cop&ier\tCtrl+C")),
                 qPrintable(contextMenu(field).join(u'|')));

        preferences.toggleLanguage();
        QTRY_COMPARE(cancelText(box), QStringLiteral("Cancel"));
    }

    void startsInTheStoredLanguage() {
        QTemporaryDir folder;
        auto store =
            std::make_unique<QSettings>(folder.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
        // The language is in the store before the preferences read it, and the system names none,
        // so French can come only from here.
        store->setValue(Preferences::languageKey.toString(), QStringLiteral("fr"));
        Preferences preferences(SystemPreferences{}, std::move(store));
        QtCatalogue catalogue;
        catalogue.follow(preferences);
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        // Compared without waiting: the catalogue has to be in place by the time the box is built.
        QCOMPARE(cancelText(box), QStringLiteral("Annuler"));
    }

    void aMissingCatalogueLeavesEnglish() {
        QTemporaryDir empty;
        QtCatalogue catalogue(empty.path());
        QVERIFY(!catalogue.use(QStringLiteral("fr")));
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QCOMPARE(cancelText(box), QStringLiteral("Cancel"));
        // English succeeds in the same empty folder where French failed, so it does not depend on
        // a catalogue file.
        QVERIFY(catalogue.use(QStringLiteral("en")));
    }
};

QTEST_MAIN(QtCatalogueTest)
#include "QtCatalogueTest.moc"
