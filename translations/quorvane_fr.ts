<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en_GB">
<context>
    <name></name>
    <message id="appUpdateAvailable">
        <source>Version {version} of this app is available.</source>
        <translation>La version {version} de cette application est disponible.</translation>
    </message>
    <message id="appUpdateInstall">
        <source>Install and restart</source>
        <translation>Installer et redémarrer</translation>
    </message>
    <message id="appUpdateInstalling">
        <source>Installing…</source>
        <translation>Installation…</translation>
    </message>
    <message id="appUpdateFailed">
        <source>The update could not be installed.</source>
        <translation>La mise à jour n'a pas pu être installée.</translation>
    </message>
    <message id="firmware">
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message id="connectToSeeFirmware">
        <source>Connect a device to see its firmware.</source>
        <translation>Connectez un appareil pour voir son firmware.</translation>
    </message>
    <message id="installed">
        <source>Installed</source>
        <translation>Installé</translation>
    </message>
    <message id="backup">
        <source>Backup</source>
        <translation>Sauvegarde</translation>
    </message>
    <message id="slotNone">
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message id="slotNoneBecause">
        <source>none — {problem}</source>
        <translation>aucun — {problem}</translation>
    </message>
    <message id="slotDescription">
        <source>v{version} (security {security}, {size} KiB)</source>
        <translation>v{version} (sécurité {security}, {size} Kio)</translation>
    </message>
    <message id="noFirmwareState">
        <source>This device does not report a firmware state — it runs a build from before the update system, and has to be updated once over BOOTSEL.</source>
        <translation>Cet appareil ne signale aucun état de firmware : il exécute une version antérieure au système de mise à jour et doit être mis à jour une fois via BOOTSEL.</translation>
    </message>
    <message id="retryUpdate">
        <source>Retry update</source>
        <translation>Réessayer la mise à jour</translation>
    </message>
    <message id="upToDate">
        <source>Up to date — nothing to install.</source>
        <translation>À jour — rien à installer.</translation>
    </message>
    <message id="notUpdating">
        <source>Not updating: {blocker}. The device is working normally.</source>
        <translation>Mise à jour impossible : {blocker}. L'appareil fonctionne normalement.</translation>
    </message>
    <message id="noAutomaticUpdate">
        <source>No automatic update: {blocker}.</source>
        <translation>Pas de mise à jour automatique : {blocker}.</translation>
    </message>
    <message id="developmentKey">
        <source>Signed with the development key: anyone can build an image this unit accepts. Production units are built with a key that is not in the repository.</source>
        <translation>Signé avec la clé de développement : n'importe qui peut créer une image que cet appareil acceptera. Les unités de production utilisent une clé absente du dépôt.</translation>
    </message>
    <message id="onTrial">
        <source>The running image has not reported itself healthy yet. If it never does, the device restores {backup} on its own. It confirms itself after a minute of normal operation, so this button is only needed if you want to settle it now.</source>
        <translation>L'image en cours ne s'est pas encore déclarée fonctionnelle. Si elle ne le fait jamais, l'appareil restaure {backup} de lui-même. Elle se confirme après une minute de fonctionnement normal ; ce bouton ne sert donc que si vous voulez trancher maintenant.</translation>
    </message>
    <message id="keepThisFirmware">
        <source>Keep this firmware</source>
        <translation>Conserver ce firmware</translation>
    </message>
    <message id="keepThisFirmwareTitle">
        <source>Stop the countdown and keep the running firmware</source>
        <translation>Arrêter le compte à rebours et conserver le firmware en cours</translation>
    </message>
    <message id="updateFailed">
        <source>Could not update to v{version}: {reason}. The device is still running its previous firmware and is safe to use.</source>
        <translation>Mise à jour vers la v{version} impossible : {reason}. L'appareil utilise toujours son firmware précédent et reste utilisable.</translation>
    </message>
    <message id="updateKeptPrevious">
        <source>The update to v{version} did not take: the device restarted with its previous firmware v{previous}. It is safe to use.</source>
        <extracomment>Firmware card, in place of updateFailed, when the device came back from the update's restart running its previous firmware.</extracomment>
        <translation>La mise à jour vers la v{version} n'a pas pris : l'appareil a redémarré avec son firmware précédent v{previous}. Il reste utilisable.</translation>
    </message>
    <message id="updatingFirmware">
        <source>Updating firmware to v{version}</source>
        <extracomment>Overlay heading when the built-in image has a version.</extracomment>
        <translation>Mise à jour du firmware vers la v{version}</translation>
    </message>
    <message id="updatingFirmwareWithoutVersion">
        <source>Updating firmware</source>
        <extracomment>Overlay heading when the built-in image has no version.</extracomment>
        <translation>Mise à jour du firmware</translation>
    </message>
    <message id="phaseUploading">
        <source>Sending the new firmware…</source>
        <translation>Envoi du nouveau firmware…</translation>
    </message>
    <message id="phaseChecking">
        <source>Checking the new firmware…</source>
        <translation>Vérification du nouveau firmware…</translation>
    </message>
    <message id="phaseInstalling">
        <source>Installing. The device is restarting…</source>
        <translation>Installation. L'appareil redémarre…</translation>
    </message>
    <message id="phaseFinishing">
        <source>Finishing up…</source>
        <translation>Finalisation…</translation>
    </message>
    <message id="keepPluggedIn">
        <source>Keep the device plugged in. If it loses power now it repairs itself at the next start — it just takes a little longer.</source>
        <translation>Gardez l'appareil branché. S'il est mis hors tension maintenant, il se répare tout seul au prochain démarrage — cela prend simplement un peu plus de temps.</translation>
    </message>
    <message id="blueProgress">
        <source>Its light shows blue progress while it copies. This is the slowest part.</source>
        <translation>Sa lumière affiche une progression bleue pendant la copie. C'est l'étape la plus lente.</translation>
    </message>
    <message id="blockerNoBundledImage">
        <source>this app does not ship a firmware image</source>
        <extracomment>Blocker text for the firmware update decision; fills {blocker}.</extracomment>
        <translation>cette application ne contient aucune image de firmware</translation>
    </message>
    <message id="blockerPreUpdateFirmware">
        <source>this device runs a firmware from before the update system</source>
        <extracomment>Blocker text for the firmware update decision; fills {blocker}.</extracomment>
        <translation>cet appareil exécute un firmware antérieur au système de mise à jour</translation>
    </message>
    <message id="blockerNotBootloaderManaged">
        <source>this device was not started by its bootloader, so it cannot be updated</source>
        <extracomment>Blocker text for the firmware update decision; fills {blocker}.</extracomment>
        <translation>cet appareil n'a pas été démarré par son bootloader, il ne peut donc pas être mis à jour</translation>
    </message>
    <message id="blockerSecurityFloor">
        <source>the device has installed security version {deviceMinimum} and will not accept this image's {imageVersion}</source>
        <extracomment>Blocker text for the firmware update decision; fills {blocker}.</extracomment>
        <translation>l'appareil a installé la version de sécurité {deviceMinimum} et n'acceptera pas la version {imageVersion} de cette image</translation>
    </message>
    <message id="appVersionTitle">
        <source>Configurator app version</source>
        <translation>Version de l'application</translation>
    </message>
    <message id="connecting">
        <source>connecting…</source>
        <translation>connexion…</translation>
    </message>
    <message id="notConnected">
        <source>not connected</source>
        <translation>non connecté</translation>
    </message>
    <message id="noDeviceFound">
        <source>no Quorvane found</source>
        <translation>aucun Quorvane détecté</translation>
    </message>
    <message id="connect">
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message id="chooseDevice">
        <source>Choose device…</source>
        <translation>Choisir un appareil…</translation>
    </message>
    <message id="disconnect">
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message id="themeToggleLight">
        <source>Switch to light mode</source>
        <extracomment>Tooltip and accessible name of the theme toggle while the theme is dark.</extracomment>
        <translation>Passer en mode clair</translation>
    </message>
    <message id="themeToggleDark">
        <source>Switch to dark mode</source>
        <extracomment>Tooltip and accessible name of the theme toggle while the theme is light.</extracomment>
        <translation>Passer en mode sombre</translation>
    </message>
    <message id="langToggle">
        <source>Passer en français</source>
        <extracomment>Written in the language the toggle switches to.</extracomment>
        <translation>Switch to English</translation>
    </message>
    <message id="langToggleLabel">
        <source>EN</source>
        <extracomment>The code of the current language.</extracomment>
        <translation>FR</translation>
    </message>
    <message id="batteryTitle">
        <source>Battery — {details}</source>
        <extracomment>{details}: percentage, volts and charging state joined by " · ".</extracomment>
        <translation>Batterie — {details}</translation>
    </message>
    <message id="charging">
        <source>charging</source>
        <translation>en charge</translation>
    </message>
    <message id="mockBanner">
        <source>Simulated device ({option}) — no hardware is involved.</source>
        <extracomment>{option}: the command-line option that selects the simulated device.</extracomment>
        <translation>Appareil simulé ({option}) — aucun matériel n'est utilisé.</translation>
    </message>
    <message id="webSerialMissing">
        <source>This browser has no Web Serial API. Use Chrome or Edge, or run the desktop app ({command}), which talks to the port natively.</source>
        <translation>Ce navigateur ne prend pas en charge l'API Web Serial. Utilisez Chrome ou Edge, ou lancez l'application de bureau ({command}), qui accède au port nativement.</translation>
    </message>
    <message id="portAccessHint">
        <source>Your account is not allowed to open serial ports: install the Quorvane udev rule (see the README) and plug the device in again, or add yourself to the dialout group and log in again.</source>
        <extracomment>Second line of the error banner when the system refused to open the port for lack of permission; the udev rule and the dialout group are the two fixes.</extracomment>
        <translation>Votre compte n'a pas le droit d'ouvrir les ports série : installez la règle udev de Quorvane (voir le README) puis rebranchez l'appareil, ou ajoutez-vous au groupe dialout puis rouvrez votre session.</translation>
    </message>
    <message id="dismiss">
        <source>Dismiss</source>
        <translation>Fermer</translation>
    </message>
    <message id="liveLevel">
        <source>Live level</source>
        <translation>Niveau en direct</translation>
    </message>
    <message id="warmingUp">
        <source>warming up…</source>
        <translation>initialisation…</translation>
    </message>
    <message id="noDevice">
        <source>no device</source>
        <translation>aucun appareil</translation>
    </message>
    <message id="dba">
        <source>dBA</source>
        <translation>dBA</translation>
    </message>
    <message id="configuration">
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message id="connectToConfigure">
        <source>Connect a device to read and change its settings.</source>
        <translation>Connectez un appareil pour lire et modifier ses réglages.</translation>
    </message>
    <message id="soundLevels">
        <source>Sound levels</source>
        <translation>Niveaux sonores</translation>
    </message>
    <message id="levelCalm">
        <source>Calm</source>
        <translation>Calme</translation>
    </message>
    <message id="levelGettingLoud">
        <source>Getting loud</source>
        <translation>Ça monte</translation>
    </message>
    <message id="levelLoud">
        <source>Loud</source>
        <translation>Fort</translation>
    </message>
    <message id="levelTooLoud">
        <source>Too loud</source>
        <translation>Trop fort</translation>
    </message>
    <message id="quiet">
        <source>quiet</source>
        <translation>silencieux</translation>
    </message>
    <message id="thresholdTitle">
        <source>{label} from {value} dBA</source>
        <translation>{label} à partir de {value} dBA</translation>
    </message>
    <message id="colourTitle">
        <source>{label} colour</source>
        <translation>Couleur : {label}</translation>
    </message>
    <message id="thresholdOrder">
        <source>Thresholds are usually ordered {labels}.</source>
        <extracomment>{labels}: the three threshold labels joined by " &lt; ".</extracomment>
        <translation>Les seuils sont normalement ordonnés {labels}.</translation>
    </message>
    <message id="coloursInvalid">
        <source>Colours must be complete #RRGGBB values.</source>
        <translation>Les couleurs doivent être des valeurs #RRGGBB complètes.</translation>
    </message>
    <message id="lightAndResponse">
        <source>Light &amp; response</source>
        <translation>Lumière et réactivité</translation>
    </message>
    <message id="brightness">
        <source>Brightness</source>
        <translation>Luminosité</translation>
    </message>
    <message id="responseSpeed">
        <source>Response speed</source>
        <translation>Vitesse de réaction</translation>
    </message>
    <message id="responseHint">
        <source>lower is calmer, higher reacts faster</source>
        <translation>plus bas = plus calme, plus haut = réagit plus vite</translation>
    </message>
    <message id="savedToDevice">
        <source>saved to the device</source>
        <translation>enregistré sur l'appareil</translation>
    </message>
    <message id="unsavedChanges">
        <source>{count} unsaved change{s}</source>
        <extracomment>{s} is filled with "s" when {count} is above 1, else with nothing.</extracomment>
        <translation>{count} modification{s} non enregistrée{s}</translation>
    </message>
    <message id="saveToDevice">
        <source>Save to device</source>
        <translation>Enregistrer sur l'appareil</translation>
    </message>
    <message id="saveToDeviceTitle">
        <source>Send the changes to the device and persist them</source>
        <translation>Envoyer les modifications à l'appareil et les enregistrer</translation>
    </message>
    <message id="colourTest">
        <source>Color test</source>
        <translation>Test des couleurs</translation>
    </message>
    <message id="hue">
        <source>Hue</source>
        <translation>Teinte</translation>
    </message>
    <message id="hexColour">
        <source>Hex colour</source>
        <translation>Couleur hexadécimale</translation>
    </message>
    <message id="levelColourGreen">
        <source>Green colour</source>
        <translation>Couleur verte</translation>
    </message>
    <message id="levelColourOrange">
        <source>Orange colour</source>
        <translation>Couleur orange</translation>
    </message>
    <message id="levelColourRed">
        <source>Red colour</source>
        <translation>Couleur rouge</translation>
    </message>
    <message id="levelColourMax">
        <source>Flash colour</source>
        <translation>Couleur du clignotement</translation>
    </message>
    <message id="levelThresholdOrange">
        <source>Orange threshold</source>
        <translation>Seuil orange</translation>
    </message>
    <message id="levelThresholdRed">
        <source>Red threshold</source>
        <translation>Seuil rouge</translation>
    </message>
    <message id="levelThresholdMax">
        <source>Flash threshold</source>
        <translation>Seuil de clignotement</translation>
    </message>
    <message id="hexadecimalOf">
        <source>{name}, hexadecimal</source>
        <translation>{name}, en hexadécimal</translation>
    </message>
    <message id="settingWithUnit">
        <source>{setting} ({unit})</source>
        <translation>{setting} ({unit})</translation>
    </message>
    <message id="settingValue">
        <source>{setting}: {value}</source>
        <translation>{setting} : {value}</translation>
    </message>
    <message id="lightShows">
        <source>Light: {level}</source>
        <translation>Lumière : {level}</translation>
    </message>
    <message id="lightOff">
        <source>Light: off</source>
        <translation>Lumière : éteinte</translation>
    </message>
    <message id="exportSettings">
        <source>Export…</source>
        <translation>Exporter…</translation>
    </message>
    <message id="exportSettingsTitle">
        <source>Write this indicator's saved settings to a file</source>
        <translation>Écrire dans un fichier les réglages enregistrés de cet indicateur</translation>
    </message>
    <message id="importSettings">
        <source>Import…</source>
        <translation>Importer…</translation>
    </message>
    <message id="importSettingsTitle">
        <source>Load settings from a file into the card; Save sends them to the indicator</source>
        <translation>Charger des réglages depuis un fichier dans la carte ; Enregistrer les envoie à l'indicateur</translation>
    </message>
    <message id="restoreSettings">
        <source>Restore…</source>
        <translation>Restaurer…</translation>
    </message>
    <message id="restoreSettingsTitle">
        <source>Load one of this indicator's automatic backups into the card</source>
        <translation>Charger dans la carte une des sauvegardes automatiques de cet indicateur</translation>
    </message>
    <message id="settingsFileFilter">
        <source>Quorvane settings</source>
        <translation>Réglages Quorvane</translation>
    </message>
    <message id="noBackups">
        <source>No backups of this indicator yet</source>
        <translation>Aucune sauvegarde de cet indicateur pour l'instant</translation>
    </message>
    <message id="backupOf">
        <source>the backup of {date}</source>
        <extracomment>{date}: when the backup was made, in the short local form.</extracomment>
        <translation>la sauvegarde du {date}</translation>
    </message>
    <message id="backupManual">
        <source>exported</source>
        <translation>exportés</translation>
    </message>
    <message id="backupBeforeSave">
        <source>before a save</source>
        <translation>avant un enregistrement</translation>
    </message>
    <message id="backupFirmware">
        <source>on firmware {version}</source>
        <extracomment>In the restore list: the firmware the indicator ran when the backup was made.</extracomment>
        <translation>sous le firmware {version}</translation>
    </message>
    <message id="backupBeforeFirmware">
        <source>before firmware {version}</source>
        <translation>avant le firmware {version}</translation>
    </message>
    <message id="settingsExported">
        <source>Settings written to {file}.</source>
        <translation>Réglages écrits dans {file}.</translation>
    </message>
    <message id="settingsExportFailed">
        <source>Cannot export to {file}: {reason}</source>
        <extracomment>{reason}: the system's reason, in English.</extracomment>
        <translation>Impossible d'exporter vers {file} : {reason}</translation>
    </message>
    <message id="settingsImportFailed">
        <source>Cannot import {file}: {problem}. Nothing was changed.</source>
        <extracomment>{problem}: one of the settings… texts below.</extracomment>
        <translation>Impossible d'importer {file} : {problem}. Rien n'a été modifié.</translation>
    </message>
    <message id="settingsLoaded">
        <source>Loaded {source} (firmware {fw}, {date}). Save to keep these settings.</source>
        <extracomment>{source}: a file name or the backupOf text.</extracomment>
        <translation>{source} chargé (firmware {fw}, {date}). Enregistrez pour garder ces réglages.</translation>
    </message>
    <message id="settingsLoadedFromOther">
        <source>Loaded {source} from indicator {id} (firmware {fw}, {date}). Save to keep these settings.</source>
        <translation>{source} chargé depuis l'indicateur {id} (firmware {fw}, {date}). Enregistrez pour garder ces réglages.</translation>
    </message>
    <message id="settingsUnreadable">
        <source>the file cannot be read ({value})</source>
        <translation>le fichier est illisible ({value})</translation>
    </message>
    <message id="settingsTooLarge">
        <source>the file is larger than {allowed}</source>
        <translation>le fichier dépasse {allowed}</translation>
    </message>
    <message id="settingsNotSettings">
        <source>it is not a Quorvane settings file</source>
        <translation>ce n'est pas un fichier de réglages Quorvane</translation>
    </message>
    <message id="settingsNewerFormat">
        <source>its format version {value} is newer than this version reads ({allowed})</source>
        <translation>sa version de format {value} est plus récente que celle que lit cette version ({allowed})</translation>
    </message>
    <message id="settingsBadFormatVersion">
        <source>format version {value} is not a version</source>
        <translation>la version de format {value} n'est pas valable</translation>
    </message>
    <message id="settingsMissingField">
        <source>{field} is missing</source>
        <translation>{field} manque</translation>
    </message>
    <message id="settingsUnknownField">
        <source>{field} is not a field of settings</source>
        <translation>{field} n'est pas un champ des réglages</translation>
    </message>
    <message id="settingsRepeatedField">
        <source>{field} is given twice</source>
        <translation>{field} est indiqué deux fois</translation>
    </message>
    <message id="settingsWrongType">
        <source>{field} has the wrong type</source>
        <translation>{field} n'a pas le bon type</translation>
    </message>
    <message id="settingsOutOfRange">
        <source>{field} {value} is outside {allowed}</source>
        <translation>{field} {value} est hors de {allowed}</translation>
    </message>
    <message id="settingsNotWhole">
        <source>{field} {value} is not a whole number</source>
        <translation>{field} {value} n'est pas un nombre entier</translation>
    </message>
    <message id="settingsBadColour">
        <source>{field} {value} is not a #RRGGBB colour</source>
        <translation>{field} {value} n'est pas une couleur #RRGGBB</translation>
    </message>
    <message id="settingsBadDate">
        <source>{field} {value} is not a date and time</source>
        <translation>{field} {value} n'est pas une date et une heure</translation>
    </message>
    <message id="settingsBadReason">
        <source>the reason {value} is unknown</source>
        <translation>la raison {value} est inconnue</translation>
    </message>
    <message id="settingsThresholdOrder">
        <source>the thresholds {value} are not in the order orange &lt; red &lt; max</source>
        <translation>les seuils {value} ne sont pas dans l'ordre orange &lt; rouge &lt; max</translation>
    </message>
    <message id="settingsChangedByUpdate">
        <source>The firmware update changed this indicator's settings; the settings it had before are kept in a backup.</source>
        <translation>La mise à jour du firmware a modifié les réglages de cet indicateur ; ceux d'avant sont conservés dans une sauvegarde.</translation>
    </message>
    <message id="restorePreviousSettings">
        <source>Restore previous settings</source>
        <translation>Restaurer les réglages précédents</translation>
    </message>
    <message id="installFromFile">
        <source>Install from file…</source>
        <translation>Installer depuis un fichier…</translation>
    </message>
    <message id="installFromFileTitle">
        <source>Install a firmware image (.qfw) from a file</source>
        <translation>Installer une image de firmware (.qfw) depuis un fichier</translation>
    </message>
    <message id="firmwareFileFilter">
        <source>Firmware images</source>
        <translation>Images de firmware</translation>
    </message>
    <message id="firmwareFileBad">
        <source>Cannot use {file}: {reason}. Nothing was sent.</source>
        <extracomment>{reason}: the check that failed, in English.</extracomment>
        <translation>Impossible d'utiliser {file} : {reason}. Rien n'a été envoyé.</translation>
    </message>
    <message id="firmwareFileRefused">
        <source>{file} is not installed: {reason}. Nothing was sent.</source>
        <extracomment>{reason}: one of the blocker texts.</extracomment>
        <translation>{file} n'est pas installé : {reason}. Rien n'a été envoyé.</translation>
    </message>
    <message id="firmwareFileOlderTitle">
        <source>Install an older firmware?</source>
        <translation>Installer un firmware plus ancien ?</translation>
    </message>
    <message id="firmwareFileOlder">
        <source>{file} holds firmware {version}, not newer than the {running} the indicator runs. Install it anyway?</source>
        <translation>{file} contient le firmware {version}, qui n'est pas plus récent que le {running} de l'indicateur. L'installer quand même ?</translation>
    </message>
    <message id="firmwareFileFailed">
        <source>Installing {file} failed: {reason}</source>
        <extracomment>{reason}: the update's failure, in English.</extracomment>
        <translation>L'installation de {file} a échoué : {reason}</translation>
    </message>
    <message id="connectAutomatically">
        <source>Connect automatically</source>
        <translation>Connexion automatique</translation>
    </message>
    <message id="connectAutomaticallyTitle">
        <source>At start, connect to the indicator used last time when it is plugged in</source>
        <translation>Au démarrage, se connecter à l'indicateur utilisé la dernière fois s'il est branché</translation>
    </message>
    <message id="levelHistory">
        <source>Level history</source>
        <translation>Historique du niveau</translation>
    </message>
    <message id="spanMinutes">
        <source>{count} min</source>
        <extracomment>{count}: 1, 10 or 60.</extracomment>
        <translation>{count} min</translation>
    </message>
    <message id="spanMinutesName">
        <source>Last {count} minutes</source>
        <translation>{count} dernières minutes</translation>
    </message>
    <message id="historyPoint">
        <source>{time} · {value} dBA</source>
        <translation>{time} · {value} dBA</translation>
    </message>
    <message id="noReadingsYet">
        <source>No readings since connecting yet.</source>
        <translation>Aucune mesure depuis la connexion pour l'instant.</translation>
    </message>
    <message id="leqFigure">
        <source>Leq {value} dBA</source>
        <extracomment>Leq: the equivalent continuous level, an energy average.</extracomment>
        <translation>Leq {value} dBA</translation>
    </message>
    <message id="loudestFigure">
        <source>loudest {value} dBA at {time}</source>
        <translation>maximum {value} dBA à {time}</translation>
    </message>
    <message id="zoneShare">
        <source>{zone} {percent} %</source>
        <extracomment>{zone}: the level's label, as the meter names it.</extracomment>
        <translation>{zone} {percent} %</translation>
    </message>
    <message id="resetFigures">
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message id="exportCsv">
        <source>Export CSV…</source>
        <translation>Exporter en CSV…</translation>
    </message>
    <message id="exportCsvTitle">
        <source>Write the readings since connecting to a CSV file</source>
        <translation>Écrire les mesures depuis la connexion dans un fichier CSV</translation>
    </message>
    <message id="csvFileFilter">
        <source>CSV files</source>
        <translation>Fichiers CSV</translation>
    </message>
    <message id="csvExported">
        <source>Readings written to {file}.</source>
        <translation>Mesures écrites dans {file}.</translation>
    </message>
    <message id="csvExportFailed">
        <source>Cannot export to {file}: {reason}</source>
        <translation>Impossible d'exporter vers {file} : {reason}</translation>
    </message>
</context>
</TS>
