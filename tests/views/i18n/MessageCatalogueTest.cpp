/*
 * Checks the text and number formatting of the English and French message catalogues with QTest.
 * An installed catalogue decides what the free function message() returns, so the text tests share
 * application-wide state and rely on catalogue lifetimes to clear it. Placeholders are filled from
 * name and value pairs, which the tests build with num() and pluralSuffix(). The language, locale
 * and number tests construct a catalogue and query it directly, without installing it.
 */
#include "views/i18n/MessageCatalogue.h"
#include "views/i18n/Messages.h"

#include <QTest>

#include <optional>

using namespace quorvane;

// QTest finds the tests through the meta-object, so each one has to stay a private slot of this
// class for the runner to call it. The class has no fields: anything one test leaves behind for
// the next could only be in the application's installed translators, which is why the catalogues
// are all locals.
class MessageCatalogueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The _data suffix is what pairs this slot with the test of the same name. QTest runs it first
    // to build the table, then calls the test once per row. Renaming one without the other breaks
    // the pairing, and QFETCH would then have no rows to read.
    void everyMessageInBothLanguages_data();
    void everyMessageInBothLanguages();
    void placeholdersAreFilled();
    void laterCatalogueWinsUntilDestroyed();
    void languageCodes_data();
    void languageCodes();
    void numbers_data();
    void numbers();
    void pluralSuffixCountsAboveOne();
};

// One row per message: the key, then the exact English and French texts. Placeholders stay in
// braces because the test calls message() without values. A changed wording has to be changed here
// too, in the column of its language.
void MessageCatalogueTest::everyMessageInBothLanguages_data() {
    // Column types must match both the values streamed into each row and the types named in
    // QFETCH. The key is a QByteArray rather than a QString because message() is called with a
    // plain char pointer.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("french");

    // The row name repeats the key, so a failure report names the message at fault. Values are
    // streamed in column order: key, English, French. Since both texts are QStrings, swapping them
    // would compile and show up only as a failed comparison.
    QTest::newRow("appUpdateAvailable")
        << QByteArray("appUpdateAvailable") << QStringLiteral("Version {version} of this app is available.")
        << QStringLiteral("La version {version} de cette application est disponible.");
    QTest::newRow("appUpdateInstall")
        << QByteArray("appUpdateInstall") << QStringLiteral("Install and restart")
        << QStringLiteral("Installer et redémarrer");
    // The ellipsis is the single character … and not three full stops. Texts are compared
    // character by character, so the two spellings would not match.
    QTest::newRow("appUpdateInstalling") << QByteArray("appUpdateInstalling") << QStringLiteral("Installing…")
                                         << QStringLiteral("Installation…");
    QTest::newRow("appUpdateFailed") << QByteArray("appUpdateFailed")
                                     << QStringLiteral("The update could not be installed.")
                                     << QStringLiteral("La mise à jour n'a pas pu être installée.");
    // The same word in both languages, so this row proves that the key exists in each catalogue
    // but cannot tell which of the two answered. The rows for dba and configuration share this
    // property.
    QTest::newRow("firmware") << QByteArray("firmware") << QStringLiteral("Firmware")
                              << QStringLiteral("Firmware");
    QTest::newRow("connectToSeeFirmware")
        << QByteArray("connectToSeeFirmware") << QStringLiteral("Connect a device to see its firmware.")
        << QStringLiteral("Connectez un appareil pour voir son firmware.");
    QTest::newRow("installed") << QByteArray("installed") << QStringLiteral("Installed")
                               << QStringLiteral("Installé");
    QTest::newRow("backupFirmware") << QByteArray("backupFirmware") << QStringLiteral("on firmware {version}")
                                    << QStringLiteral("sous le firmware {version}");
    QTest::newRow("backup") << QByteArray("backup") << QStringLiteral("Backup")
                            << QStringLiteral("Sauvegarde");
    QTest::newRow("slotNone") << QByteArray("slotNone") << QStringLiteral("none") << QStringLiteral("aucun");
    QTest::newRow("slotNoneBecause") << QByteArray("slotNoneBecause") << QStringLiteral("none — {problem}")
                                     << QStringLiteral("aucun — {problem}");
    // The unit belongs to the translated text, KiB in English and Kio in French, so a caller
    // supplies only the number for {size}. The leading v is in the text as well, so {version} is
    // passed without it.
    QTest::newRow("slotDescription") << QByteArray("slotDescription")
                                     << QStringLiteral("v{version} (security {security}, {size} KiB)")
                                     << QStringLiteral("v{version} (sécurité {security}, {size} Kio)");
    // Adjacent literals are joined by the compiler with nothing between them, so the space that
    // separates the words has to sit inside one of the pieces. Dropping it when rewrapping a long
    // text would run two words together and fail the comparison.
    QTest::newRow("noFirmwareState")
        << QByteArray("noFirmwareState")
        << QStringLiteral("This device does not report a firmware state — it runs a build from before the "
                          "update system, and has to be updated once over BOOTSEL.")
        << QStringLiteral(
               "Cet appareil ne signale aucun état de firmware : il exécute une version antérieure au "
               "système de mise à jour et doit être mis à jour une fois via BOOTSEL.");
    QTest::newRow("retryUpdate") << QByteArray("retryUpdate") << QStringLiteral("Retry update")
                                 << QStringLiteral("Réessayer la mise à jour");
    QTest::newRow("upToDate") << QByteArray("upToDate") << QStringLiteral("Up to date — nothing to install.")
                              << QStringLiteral("À jour — rien à installer.");
    QTest::newRow("notUpdating")
        << QByteArray("notUpdating")
        << QStringLiteral("Not updating: {blocker}. The device is working normally.")
        << QStringLiteral("Mise à jour impossible : {blocker}. L'appareil fonctionne normalement.");
    QTest::newRow("noAutomaticUpdate")
        << QByteArray("noAutomaticUpdate") << QStringLiteral("No automatic update: {blocker}.")
        << QStringLiteral("Pas de mise à jour automatique : {blocker}.");
    QTest::newRow("developmentKey")
        << QByteArray("developmentKey")
        << QStringLiteral("Signed with the development key: anyone can build an image this unit accepts. "
                          "Production units are built with a key that is not in the repository.")
        << QStringLiteral("Signé avec la clé de développement : n'importe qui peut créer une image que cet "
                          "appareil acceptera. Les unités de production utilisent une clé absente du dépôt.");
    QTest::newRow("onTrial")
        << QByteArray("onTrial")
        << QStringLiteral("The running image has not reported itself healthy yet. If it never does, the "
                          "device restores {backup} on its own. It confirms itself after a minute of normal "
                          "operation, so this button is only needed if you want to settle it now.")
        << QStringLiteral(
               "L'image en cours ne s'est pas encore déclarée fonctionnelle. Si elle ne le fait jamais, "
               "l'appareil restaure {backup} de lui-même. Elle se confirme après une minute de "
               "fonctionnement normal ; ce bouton ne sert donc que si vous voulez trancher maintenant.");
    QTest::newRow("keepThisFirmware")
        << QByteArray("keepThisFirmware") << QStringLiteral("Keep this firmware")
        << QStringLiteral("Conserver ce firmware");
    QTest::newRow("keepThisFirmwareTitle")
        << QByteArray("keepThisFirmwareTitle")
        << QStringLiteral("Stop the countdown and keep the running firmware")
        << QStringLiteral("Arrêter le compte à rebours et conserver le firmware en cours");
    QTest::newRow("updateFailed") << QByteArray("updateFailed")
                                  << QStringLiteral("Could not update to v{version}: {reason}. The device is "
                                                    "still running its previous firmware and is safe to use.")
                                  << QStringLiteral(
                                         "Mise à jour vers la v{version} impossible : {reason}. L'appareil "
                                         "utilise toujours son firmware précédent et reste utilisable.");
    QTest::newRow("updateKeptPrevious")
        << QByteArray("updateKeptPrevious")
        << QStringLiteral("The update to v{version} did not take: the device restarted with its previous "
                          "firmware v{previous}. It is safe to use.")
        << QStringLiteral("La mise à jour vers la v{version} n'a pas pris : l'appareil a redémarré avec son "
                          "firmware précédent v{previous}. Il reste utilisable.");
    QTest::newRow("updatingFirmware")
        << QByteArray("updatingFirmware") << QStringLiteral("Updating firmware to v{version}")
        << QStringLiteral("Mise à jour du firmware vers la v{version}");
    // A key of its own for the case with no version to show. Using updatingFirmware with an empty
    // value would leave a dangling "to v" at the end of the English text.
    QTest::newRow("updatingFirmwareWithoutVersion")
        << QByteArray("updatingFirmwareWithoutVersion") << QStringLiteral("Updating firmware")
        << QStringLiteral("Mise à jour du firmware");
    QTest::newRow("phaseUploading") << QByteArray("phaseUploading")
                                    << QStringLiteral("Sending the new firmware…")
                                    << QStringLiteral("Envoi du nouveau firmware…");
    QTest::newRow("phaseChecking") << QByteArray("phaseChecking")
                                   << QStringLiteral("Checking the new firmware…")
                                   << QStringLiteral("Vérification du nouveau firmware…");
    QTest::newRow("phaseInstalling") << QByteArray("phaseInstalling")
                                     << QStringLiteral("Installing. The device is restarting…")
                                     << QStringLiteral("Installation. L'appareil redémarre…");
    QTest::newRow("phaseFinishing") << QByteArray("phaseFinishing") << QStringLiteral("Finishing up…")
                                    << QStringLiteral("Finalisation…");
    QTest::newRow("keepPluggedIn")
        << QByteArray("keepPluggedIn")
        << QStringLiteral("Keep the device plugged in. If it loses power now it repairs itself at the next "
                          "start — it just takes a little longer.")
        << QStringLiteral("Gardez l'appareil branché. S'il est mis hors tension maintenant, il se répare "
                          "tout seul au prochain démarrage — cela prend simplement un peu plus de temps.");
    QTest::newRow("blueProgress")
        << QByteArray("blueProgress")
        << QStringLiteral("Its light shows blue progress while it copies. This is the slowest part.")
        << QStringLiteral(
               "Sa lumière affiche une progression bleue pendant la copie. C'est l'étape la plus lente.");
    // The blocker texts start in lower case and have no final full stop, so they read correctly
    // inside a sentence such as "No automatic update: {blocker}.", which brings its own
    // punctuation.
    QTest::newRow("blockerNoBundledImage")
        << QByteArray("blockerNoBundledImage") << QStringLiteral("this app does not ship a firmware image")
        << QStringLiteral("cette application ne contient aucune image de firmware");
    QTest::newRow("blockerPreUpdateFirmware")
        << QByteArray("blockerPreUpdateFirmware")
        << QStringLiteral("this device runs a firmware from before the update system")
        << QStringLiteral("cet appareil exécute un firmware antérieur au système de mise à jour");
    QTest::newRow("blockerNotBootloaderManaged")
        << QByteArray("blockerNotBootloaderManaged")
        << QStringLiteral("this device was not started by its bootloader, so it cannot be updated")
        << QStringLiteral(
               "cet appareil n'a pas été démarré par son bootloader, il ne peut donc pas être mis à jour");
    // Both placeholders keep their English names in the French text. Values are matched by name,
    // so translating a name inside the braces would leave that placeholder without its value.
    QTest::newRow("blockerSecurityFloor")
        << QByteArray("blockerSecurityFloor")
        << QStringLiteral("the device has installed security version {deviceMinimum} and will not accept "
                          "this image's {imageVersion}")
        << QStringLiteral("l'appareil a installé la version de sécurité {deviceMinimum} et n'acceptera pas "
                          "la version {imageVersion} de cette image");
    QTest::newRow("appVersionTitle") << QByteArray("appVersionTitle")
                                     << QStringLiteral("Configurator app version")
                                     << QStringLiteral("Version de l'application");
    QTest::newRow("connecting") << QByteArray("connecting") << QStringLiteral("connecting…")
                                << QStringLiteral("connexion…");
    QTest::newRow("notConnected") << QByteArray("notConnected") << QStringLiteral("not connected")
                                  << QStringLiteral("non connecté");
    QTest::newRow("noDeviceFound") << QByteArray("noDeviceFound") << QStringLiteral("no Quorvane found")
                                   << QStringLiteral("aucun Quorvane détecté");
    QTest::newRow("connect") << QByteArray("connect") << QStringLiteral("Connect")
                             << QStringLiteral("Connecter");
    QTest::newRow("chooseDevice") << QByteArray("chooseDevice") << QStringLiteral("Choose device…")
                                  << QStringLiteral("Choisir un appareil…");
    QTest::newRow("disconnect") << QByteArray("disconnect") << QStringLiteral("Disconnect")
                                << QStringLiteral("Déconnecter");
    QTest::newRow("themeToggleLight")
        << QByteArray("themeToggleLight") << QStringLiteral("Switch to light mode")
        << QStringLiteral("Passer en mode clair");
    QTest::newRow("themeToggleDark") << QByteArray("themeToggleDark") << QStringLiteral("Switch to dark mode")
                                     << QStringLiteral("Passer en mode sombre");
    // The languages are crossed on purpose in this row: the English catalogue holds the French
    // phrase and the French one holds the English phrase, because the text offers the switch to
    // the other language in words its readers understand.
    QTest::newRow("langToggle") << QByteArray("langToggle") << QStringLiteral("Passer en français")
                                << QStringLiteral("Switch to English");
    // Unlike the row above, this one is not crossed: each catalogue gives the code of its own
    // language.
    QTest::newRow("langToggleLabel") << QByteArray("langToggleLabel") << QStringLiteral("EN")
                                     << QStringLiteral("FR");
    QTest::newRow("batteryTitle") << QByteArray("batteryTitle") << QStringLiteral("Battery — {details}")
                                  << QStringLiteral("Batterie — {details}");
    QTest::newRow("charging") << QByteArray("charging") << QStringLiteral("charging")
                              << QStringLiteral("en charge");
    QTest::newRow("mockBanner") << QByteArray("mockBanner")
                                << QStringLiteral("Simulated device ({option}) — no hardware is involved.")
                                << QStringLiteral(
                                       "Appareil simulé ({option}) — aucun matériel n'est utilisé.");
    QTest::newRow("webSerialMissing")
        << QByteArray("webSerialMissing")
        << QStringLiteral("This browser has no Web Serial API. Use Chrome or Edge, or run the desktop app "
                          "({command}), which talks to the port natively.")
        << QStringLiteral("Ce navigateur ne prend pas en charge l'API Web Serial. Utilisez Chrome ou Edge, "
                          "ou lancez l'application de bureau ({command}), qui accède au port nativement.");
    QTest::newRow("portAccessHint")
        << QByteArray("portAccessHint")
        << QStringLiteral("Your account is not allowed to open serial ports: install the Quorvane udev rule "
                          "(see the README) and plug the device in again, or add yourself to the dialout "
                          "group and log in again.")
        << QStringLiteral("Votre compte n'a pas le droit d'ouvrir les ports série : installez la règle udev "
                          "de Quorvane (voir le README) puis rebranchez l'appareil, ou ajoutez-vous au "
                          "groupe dialout puis rouvrez votre session.");
    QTest::newRow("dismiss") << QByteArray("dismiss") << QStringLiteral("Dismiss")
                             << QStringLiteral("Fermer");
    QTest::newRow("liveLevel") << QByteArray("liveLevel") << QStringLiteral("Live level")
                               << QStringLiteral("Niveau en direct");
    QTest::newRow("warmingUp") << QByteArray("warmingUp") << QStringLiteral("warming up…")
                               << QStringLiteral("initialisation…");
    QTest::newRow("noDevice") << QByteArray("noDevice") << QStringLiteral("no device")
                              << QStringLiteral("aucun appareil");
    QTest::newRow("dba") << QByteArray("dba") << QStringLiteral("dBA") << QStringLiteral("dBA");
    QTest::newRow("configuration") << QByteArray("configuration") << QStringLiteral("Configuration")
                                   << QStringLiteral("Configuration");
    QTest::newRow("connectToConfigure")
        << QByteArray("connectToConfigure")
        << QStringLiteral("Connect a device to read and change its settings.")
        << QStringLiteral("Connectez un appareil pour lire et modifier ses réglages.");
    QTest::newRow("soundLevels") << QByteArray("soundLevels") << QStringLiteral("Sound levels")
                                 << QStringLiteral("Niveaux sonores");
    QTest::newRow("levelCalm") << QByteArray("levelCalm") << QStringLiteral("Calm")
                               << QStringLiteral("Calme");
    QTest::newRow("levelGettingLoud")
        << QByteArray("levelGettingLoud") << QStringLiteral("Getting loud") << QStringLiteral("Ça monte");
    QTest::newRow("levelLoud") << QByteArray("levelLoud") << QStringLiteral("Loud") << QStringLiteral("Fort");
    QTest::newRow("levelTooLoud") << QByteArray("levelTooLoud") << QStringLiteral("Too loud")
                                  << QStringLiteral("Trop fort");
    QTest::newRow("quiet") << QByteArray("quiet") << QStringLiteral("quiet") << QStringLiteral("silencieux");
    QTest::newRow("thresholdTitle") << QByteArray("thresholdTitle")
                                    << QStringLiteral("{label} from {value} dBA")
                                    << QStringLiteral("{label} à partir de {value} dBA");
    // The label comes first in English and last in French. Named placeholders make this possible,
    // since a value does not depend on its position in the text.
    QTest::newRow("colourTitle") << QByteArray("colourTitle") << QStringLiteral("{label} colour")
                                 << QStringLiteral("Couleur : {label}");
    QTest::newRow("thresholdOrder") << QByteArray("thresholdOrder")
                                    << QStringLiteral("Thresholds are usually ordered {labels}.")
                                    << QStringLiteral("Les seuils sont normalement ordonnés {labels}.");
    QTest::newRow("coloursInvalid") << QByteArray("coloursInvalid")
                                    << QStringLiteral("Colours must be complete #RRGGBB values.")
                                    << QStringLiteral(
                                           "Les couleurs doivent être des valeurs #RRGGBB complètes.");
    QTest::newRow("lightAndResponse") << QByteArray("lightAndResponse") << QStringLiteral("Light & response")
                                      << QStringLiteral("Lumière et réactivité");
    QTest::newRow("brightness") << QByteArray("brightness") << QStringLiteral("Brightness")
                                << QStringLiteral("Luminosité");
    QTest::newRow("responseSpeed") << QByteArray("responseSpeed") << QStringLiteral("Response speed")
                                   << QStringLiteral("Vitesse de réaction");
    QTest::newRow("responseHint") << QByteArray("responseHint")
                                  << QStringLiteral("lower is calmer, higher reacts faster")
                                  << QStringLiteral("plus bas = plus calme, plus haut = réagit plus vite");
    QTest::newRow("savedToDevice") << QByteArray("savedToDevice") << QStringLiteral("saved to the device")
                                   << QStringLiteral("enregistré sur l'appareil");
    // {s} occurs once in English but twice in French, where both the noun and the participle take
    // the plural. Filling therefore has to replace every occurrence of a name, which
    // placeholdersAreFilled checks with this message.
    QTest::newRow("unsavedChanges") << QByteArray("unsavedChanges")
                                    << QStringLiteral("{count} unsaved change{s}")
                                    << QStringLiteral("{count} modification{s} non enregistrée{s}");
    QTest::newRow("saveToDevice") << QByteArray("saveToDevice") << QStringLiteral("Save to device")
                                  << QStringLiteral("Enregistrer sur l'appareil");
    QTest::newRow("saveToDeviceTitle")
        << QByteArray("saveToDeviceTitle")
        << QStringLiteral("Send the changes to the device and persist them")
        << QStringLiteral("Envoyer les modifications à l'appareil et les enregistrer");
    QTest::newRow("colourTest") << QByteArray("colourTest") << QStringLiteral("Color test")
                                << QStringLiteral("Test des couleurs");
    QTest::newRow("hue") << QByteArray("hue") << QStringLiteral("Hue") << QStringLiteral("Teinte");
    QTest::newRow("hexColour") << QByteArray("hexColour") << QStringLiteral("Hex colour")
                               << QStringLiteral("Couleur hexadécimale");
}

// Looks up one key under each catalogue in turn. QCOMPARE returns from the function on a mismatch,
// so a wrong English text hides the French result of that row, while the remaining rows still run.
void MessageCatalogueTest::everyMessageInBothLanguages() {
    // QFETCH declares a local variable and looks the value up by that variable's name, so the
    // names here must equal the column names in the _data function.
    QFETCH(QByteArray, key);
    QFETCH(QString, english);
    QFETCH(QString, french);

    {
        // The inner block limits the catalogue's lifetime. Its destructor takes the English
        // translator away before French is installed, so each language is tested alone and a key
        // absent from French cannot be answered by English. Leaving early through a failed
        // QCOMPARE also runs the destructor, so the next row starts with nothing left over.
        const MessageCatalogue catalogue(MessageCatalogue::english);
        catalogue.install();
        // The lookup names no catalogue: message() uses whatever is installed at the moment of the
        // call, so install() has to come first.
        QCOMPARE(message(key.constData()), english);
    }
    {
        const MessageCatalogue catalogue(MessageCatalogue::french);
        catalogue.install();
        QCOMPARE(message(key.constData()), french);
    }
}

// Uses French because its texts show more than the English ones: a suffix that appears twice and a
// translated unit.
void MessageCatalogueTest::placeholdersAreFilled() {
    const MessageCatalogue catalogue(MessageCatalogue::french);
    catalogue.install();
    // num(3) without a second argument gives "3", and pluralSuffix(3) gives "s", which goes into
    // both {s} places: "modifications" and "enregistrées" in a fully agreeing text come from one
    // value passed once.
    QCOMPARE(message("unsavedChanges", {{u"count", catalogue.num(3)}, {u"s", pluralSuffix(3)}}),
             QStringLiteral("3 modifications non enregistrées"));
    // With a count of 1 the suffix is empty and both {s} markers must vanish without leaving
    // braces or a stray space.
    QCOMPARE(message("unsavedChanges", {{u"count", catalogue.num(1)}, {u"s", pluralSuffix(1)}}),
             QStringLiteral("1 modification non enregistrée"));
    // The divisor 1024.0 keeps the division in floating point: 193060 / 1024.0 is about 188.535,
    // which num() rounds to 189. An integer division would cut it to 188 before num() saw it.
    QCOMPARE(message("slotDescription", {{u"version", QStringLiteral("1.0.1")},
                                         {u"security", QStringLiteral("1")},
                                         {u"size", catalogue.num(193060 / 1024.0)}}),
             QStringLiteral("v1.0.1 (sécurité 1, 189 Kio)"));
}

// Covers how installed catalogues stack and who removes them. The order of the steps is the test:
// English first, French on top, French moved to a new owner, the old owner destroyed, then the new
// owner destroyed.
void MessageCatalogueTest::laterCatalogueWinsUntilDestroyed() {
    const MessageCatalogue english(MessageCatalogue::english);
    english.install();
    {
        // An optional lets the test destroy the catalogue at a chosen point with reset(), while
        // its block is still running. A plain local would live until the closing brace, too late
        // to observe what the destructor of a moved-from catalogue does.
        std::optional<MessageCatalogue> french(std::in_place, MessageCatalogue::french);
        french->install();
        // Both catalogues are installed here and both contain this key, so the French answer shows
        // that the most recently installed one is asked first.
        QCOMPARE(message("dismiss"), QStringLiteral("Fermer"));
        // Moving keeps the installed translator alive.
        const MessageCatalogue moved = std::move(*french);
        // Moving out of the optional leaves it holding a moved-from catalogue, so reset() really
        // runs a destructor. That destructor must not remove the translator, which now belongs to
        // the moved-to object.
        french.reset();
        // If the moved-from object still had a hold on the translator, French would be gone by now
        // and the English text would come back.
        QCOMPARE(message("dismiss"), QStringLiteral("Fermer"));
    }
    // The closing brace destroyed the moved-to catalogue, and French went with it. The English
    // catalogue stayed installed underneath the whole time and answers again without a second
    // install().
    QCOMPARE(message("dismiss"), QStringLiteral("Dismiss"));
}

// Pairs each code given to the constructor with the language and locale that the catalogue must
// report. The plain literals are accepted because QTest turns a streamed char string into a
// QString, which matches the column type.
void MessageCatalogueTest::languageCodes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");

    QTest::newRow("en") << "en"
                        << "en"
                        << "en-GB";
    QTest::newRow("fr") << "fr"
                        << "fr"
                        << "fr-FR";
    QTest::newRow("none gives English") << ""
                                        << "en"
                                        << "en-GB";
    // The fallback changes what is reported, not just the texts: language() returns "en" for a
    // catalogue built from "de". Callers thus read back the language in effect and not the code
    // they passed.
    QTest::newRow("unknown gives English") << "de"
                                           << "en"
                                           << "en-GB";
}

// Nothing is installed here, so both values have to be available from construction alone.
void MessageCatalogueTest::languageCodes() {
    QFETCH(QString, code);
    QFETCH(QString, language);
    QFETCH(QString, locale);

    const MessageCatalogue catalogue(code);
    QCOMPARE(catalogue.language(), language);
    QCOMPARE(catalogue.locale(), locale);
}

// Each row gives a value, a number of decimals and the expected text in both languages. Rounding
// and digits agree between the two; the decimal mark and the group separator differ.
void MessageCatalogueTest::numbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("french");

    // French groups with a narrow no-break space, as the French locale data says.
    const QString narrow(QChar(0x202F));
    // 5.25 has an exact binary form, so this is a true tie. It tells the rule apart from rounding
    // half to even, which would give 5.2.
    QTest::newRow("half up, one decimal") << 5.25 << 1 << "5.3"
                                          << "5,3";
    QTest::newRow("no decimals by default") << 188.535 << 0 << "189"
                                            << "189";
    // The number of decimals is exact and not an upper limit, so trailing zeros are kept.
    QTest::newRow("pads with zeros") << 60.0 << 1 << "60.0"
                                     << "60,0";
    QTest::newRow("two decimals") << 3.62 << 2 << "3.62"
                                  << "3,62";
    // Another exact tie. Away from zero gives -3, whereas rounding half towards positive infinity
    // or half to even would give -2.
    QTest::newRow("negative half away from zero") << -2.5 << 0 << "-3"
                                                  << "-3";
    QTest::newRow("negative with decimals") << -0.125 << 2 << "-0.13"
                                            << "-0,13";
    // Looks like a tie but is not: the double nearest to 0.145 is slightly smaller than 0.145, so
    // the correct result is 0.14. Rounding has to follow the value actually held, not its short
    // decimal spelling, which would suggest 0.15.
    QTest::newRow("held below half") << 0.145 << 2 << "0.14"
                                     << "0,14";
    QTest::newRow("thousands") << 1234.5 << 1 << "1,234.5"
                               << "1" + narrow + "234,5";
    // Groups are counted from the right over the digits alone. The sign takes no part in it, so
    // seven digits give 1, 234 and 567 with the minus directly in front.
    QTest::newRow("millions") << -1234567.0 << 0 << "-1,234,567"
                              << "-1" + narrow + "234" + narrow + "567";
    // Rounding 999.96 to one decimal carries into a fourth integer digit. Grouping must therefore
    // work on the rounded number; deciding on separators from the original three digits would give
    // 1000.0 without one.
    QTest::newRow("rounding adds a digit") << 999.96 << 1 << "1,000.0"
                                           << "1" + narrow + "000,0";
    // The other side of the grouping boundary: exactly three digits must not get a separator in
    // front.
    QTest::newRow("three digits not grouped") << 999.0 << 0 << "999"
                                              << "999";
    QTest::newRow("zero") << 0.0 << 2 << "0.00"
                          << "0,00";
}

// Formats the same value through both languages and compares the complete strings, so separators
// count as much as digits.
void MessageCatalogueTest::numbers() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, english);
    QFETCH(QString, french);

    // A temporary catalogue is enough, as formatting depends on the catalogue's own language and
    // not on an installed one. MessageCatalogue::english needs its qualifier because the fetched
    // column is a local variable with the same short name.
    QCOMPARE(MessageCatalogue(MessageCatalogue::english).num(value, decimals), english);
    QCOMPARE(MessageCatalogue(MessageCatalogue::french).num(value, decimals), french);
}

// The suffix depends on the count alone, with no language passed in, so both languages share one
// rule.
void MessageCatalogueTest::pluralSuffixCountsAboveOne() {
    QCOMPARE(pluralSuffix(0), QString());
    // 0 and 1 are the last counts without a suffix and 2 is the first with one, so these three
    // calls pin the boundary exactly.
    QCOMPARE(pluralSuffix(1), QString());
    QCOMPARE(pluralSuffix(2), QStringLiteral("s"));
}

// Generates a main() with a QCoreApplication, which is enough because no test opens a window. An
// application object has to exist before a translator can be installed. The .moc include that
// follows is required because the Q_OBJECT class is defined in a .cpp file, so its meta-object
// code has to be compiled in here.
QTEST_GUILESS_MAIN(MessageCatalogueTest)
#include "MessageCatalogueTest.moc"
