<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="en_GB">
<context>
    <name></name>
    <message id="appUpdateAvailable">
        <source>Version {version} of this app is available.</source>
        <translation>Version {version} of this app is available.</translation>
    </message>
    <message id="appUpdateInstall">
        <source>Install and restart</source>
        <translation>Install and restart</translation>
    </message>
    <message id="appUpdateInstalling">
        <source>Installing…</source>
        <translation>Installing…</translation>
    </message>
    <message id="appUpdateFailed">
        <source>The update could not be installed.</source>
        <translation>The update could not be installed.</translation>
    </message>
    <message id="firmware">
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message id="connectToSeeFirmware">
        <source>Connect a device to see its firmware.</source>
        <translation>Connect a device to see its firmware.</translation>
    </message>
    <message id="installed">
        <source>Installed</source>
        <translation>Installed</translation>
    </message>
    <message id="backup">
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message id="slotNone">
        <source>none</source>
        <translation>none</translation>
    </message>
    <message id="slotNoneBecause">
        <source>none — {problem}</source>
        <translation>none — {problem}</translation>
    </message>
    <message id="slotDescription">
        <source>v{version} (security {security}, {size} KiB)</source>
        <translation>v{version} (security {security}, {size} KiB)</translation>
    </message>
    <message id="noFirmwareState">
        <source>This device does not report a firmware state — it runs a build from before the update system, and has to be updated once over BOOTSEL.</source>
        <translation>This device does not report a firmware state — it runs a build from before the update system, and has to be updated once over BOOTSEL.</translation>
    </message>
    <message id="retryUpdate">
        <source>Retry update</source>
        <translation>Retry update</translation>
    </message>
    <message id="upToDate">
        <source>Up to date — nothing to install.</source>
        <translation>Up to date — nothing to install.</translation>
    </message>
    <message id="notUpdating">
        <source>Not updating: {blocker}. The device is working normally.</source>
        <translation>Not updating: {blocker}. The device is working normally.</translation>
    </message>
    <message id="noAutomaticUpdate">
        <source>No automatic update: {blocker}.</source>
        <translation>No automatic update: {blocker}.</translation>
    </message>
    <message id="developmentKey">
        <source>Signed with the development key: anyone can build an image this unit accepts. Production units are built with a key that is not in the repository.</source>
        <translation>Signed with the development key: anyone can build an image this unit accepts. Production units are built with a key that is not in the repository.</translation>
    </message>
    <message id="onTrial">
        <source>The running image has not reported itself healthy yet. If it never does, the device restores {backup} on its own. It confirms itself after a minute of normal operation, so this button is only needed if you want to settle it now.</source>
        <translation>The running image has not reported itself healthy yet. If it never does, the device restores {backup} on its own. It confirms itself after a minute of normal operation, so this button is only needed if you want to settle it now.</translation>
    </message>
    <message id="keepThisFirmware">
        <source>Keep this firmware</source>
        <translation>Keep this firmware</translation>
    </message>
    <message id="keepThisFirmwareTitle">
        <source>Stop the countdown and keep the running firmware</source>
        <translation>Stop the countdown and keep the running firmware</translation>
    </message>
    <message id="updateFailed">
        <source>Could not update to v{version}: {reason}. The device is still running its previous firmware and is safe to use.</source>
        <translation>Could not update to v{version}: {reason}. The device is still running its previous firmware and is safe to use.</translation>
    </message>
    <message id="updateKeptPrevious">
        <source>The update to v{version} did not take: the device restarted with its previous firmware v{previous}. It is safe to use.</source>
        <extracomment>Firmware card, in place of updateFailed, when the device came back from the update's restart running its previous firmware.</extracomment>
        <translation>The update to v{version} did not take: the device restarted with its previous firmware v{previous}. It is safe to use.</translation>
    </message>
    <message id="updatingFirmware">
        <source>Updating firmware to v{version}</source>
        <extracomment>Overlay heading when the built-in image has a version.</extracomment>
        <translation>Updating firmware to v{version}</translation>
    </message>
    <message id="updatingFirmwareWithoutVersion">
        <source>Updating firmware</source>
        <extracomment>Overlay heading when the built-in image has no version.</extracomment>
        <translation>Updating firmware</translation>
    </message>
    <message id="phaseUploading">
        <source>Sending the new firmware…</source>
        <translation>Sending the new firmware…</translation>
    </message>
    <message id="phaseChecking">
        <source>Checking the new firmware…</source>
        <translation>Checking the new firmware…</translation>
    </message>
    <message id="phaseInstalling">
        <source>Installing. The device is restarting…</source>
        <translation>Installing. The device is restarting…</translation>
    </message>
    <message id="phaseFinishing">
        <source>Finishing up…</source>
        <translation>Finishing up…</translation>
    </message>
    <message id="keepPluggedIn">
        <source>Keep the device plugged in. If it loses power now it repairs itself at the next start — it just takes a little longer.</source>
        <translation>Keep the device plugged in. If it loses power now it repairs itself at the next start — it just takes a little longer.</translation>
    </message>
    <message id="blueProgress">
        <source>Its light shows blue progress while it copies. This is the slowest part.</source>
        <translation>Its light shows blue progress while it copies. This is the slowest part.</translation>
    </message>
    <message id="blockerNoBundledImage">
        <source>this app does not ship a firmware image</source>
        <extracomment>Blocker text for the firmware update decision; fills {blocker}.</extracomment>
        <translation>this app does not ship a firmware image</translation>
    </message>
    <message id="blockerPreUpdateFirmware">
        <source>this device runs a firmware from before the update system</source>
        <extracomment>Blocker text for the firmware update decision; fills {blocker}.</extracomment>
        <translation>this device runs a firmware from before the update system</translation>
    </message>
    <message id="blockerNotBootloaderManaged">
        <source>this device was not started by its bootloader, so it cannot be updated</source>
        <extracomment>Blocker text for the firmware update decision; fills {blocker}.</extracomment>
        <translation>this device was not started by its bootloader, so it cannot be updated</translation>
    </message>
    <message id="blockerSecurityFloor">
        <source>the device has installed security version {deviceMinimum} and will not accept this image's {imageVersion}</source>
        <extracomment>Blocker text for the firmware update decision; fills {blocker}.</extracomment>
        <translation>the device has installed security version {deviceMinimum} and will not accept this image's {imageVersion}</translation>
    </message>
    <message id="appVersionTitle">
        <source>Configurator app version</source>
        <translation>Configurator app version</translation>
    </message>
    <message id="connecting">
        <source>connecting…</source>
        <translation>connecting…</translation>
    </message>
    <message id="notConnected">
        <source>not connected</source>
        <translation>not connected</translation>
    </message>
    <message id="noDeviceFound">
        <source>no Quorvane found</source>
        <translation>no Quorvane found</translation>
    </message>
    <message id="connect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="chooseDevice">
        <source>Choose device…</source>
        <translation>Choose device…</translation>
    </message>
    <message id="disconnect">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="themeToggleLight">
        <source>Switch to light mode</source>
        <extracomment>Tooltip and accessible name of the theme toggle while the theme is dark.</extracomment>
        <translation>Switch to light mode</translation>
    </message>
    <message id="themeToggleDark">
        <source>Switch to dark mode</source>
        <extracomment>Tooltip and accessible name of the theme toggle while the theme is light.</extracomment>
        <translation>Switch to dark mode</translation>
    </message>
    <message id="langToggle">
        <source>Passer en français</source>
        <extracomment>Written in the language the toggle switches to.</extracomment>
        <translation>Passer en français</translation>
    </message>
    <message id="langToggleLabel">
        <source>EN</source>
        <extracomment>The code of the current language.</extracomment>
        <translation>EN</translation>
    </message>
    <message id="batteryTitle">
        <source>Battery — {details}</source>
        <extracomment>{details}: percentage, volts and charging state joined by " · ".</extracomment>
        <translation>Battery — {details}</translation>
    </message>
    <message id="charging">
        <source>charging</source>
        <translation>charging</translation>
    </message>
    <message id="mockBanner">
        <source>Simulated device ({option}) — no hardware is involved.</source>
        <extracomment>{option}: the command-line option that selects the simulated device.</extracomment>
        <translation>Simulated device ({option}) — no hardware is involved.</translation>
    </message>
    <message id="webSerialMissing">
        <source>This browser has no Web Serial API. Use Chrome or Edge, or run the desktop app ({command}), which talks to the port natively.</source>
        <translation>This browser has no Web Serial API. Use Chrome or Edge, or run the desktop app ({command}), which talks to the port natively.</translation>
    </message>
    <message id="portAccessHint">
        <source>Your account is not allowed to open serial ports: install the Quorvane udev rule (see the README) and plug the device in again, or add yourself to the dialout group and log in again.</source>
        <extracomment>Second line of the error banner when the system refused to open the port for lack of permission; the udev rule and the dialout group are the two fixes.</extracomment>
        <translation>Your account is not allowed to open serial ports: install the Quorvane udev rule (see the README) and plug the device in again, or add yourself to the dialout group and log in again.</translation>
    </message>
    <message id="dismiss">
        <source>Dismiss</source>
        <translation>Dismiss</translation>
    </message>
    <message id="liveLevel">
        <source>Live level</source>
        <translation>Live level</translation>
    </message>
    <message id="warmingUp">
        <source>warming up…</source>
        <translation>warming up…</translation>
    </message>
    <message id="noDevice">
        <source>no device</source>
        <translation>no device</translation>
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
        <translation>Connect a device to read and change its settings.</translation>
    </message>
    <message id="soundLevels">
        <source>Sound levels</source>
        <translation>Sound levels</translation>
    </message>
    <message id="levelCalm">
        <source>Calm</source>
        <translation>Calm</translation>
    </message>
    <message id="levelGettingLoud">
        <source>Getting loud</source>
        <translation>Getting loud</translation>
    </message>
    <message id="levelLoud">
        <source>Loud</source>
        <translation>Loud</translation>
    </message>
    <message id="levelTooLoud">
        <source>Too loud</source>
        <translation>Too loud</translation>
    </message>
    <message id="quiet">
        <source>quiet</source>
        <translation>quiet</translation>
    </message>
    <message id="thresholdTitle">
        <source>{label} from {value} dBA</source>
        <translation>{label} from {value} dBA</translation>
    </message>
    <message id="colourTitle">
        <source>{label} colour</source>
        <translation>{label} colour</translation>
    </message>
    <message id="thresholdOrder">
        <source>Thresholds are usually ordered {labels}.</source>
        <extracomment>{labels}: the three threshold labels joined by " &lt; ".</extracomment>
        <translation>Thresholds are usually ordered {labels}.</translation>
    </message>
    <message id="coloursInvalid">
        <source>Colours must be complete #RRGGBB values.</source>
        <translation>Colours must be complete #RRGGBB values.</translation>
    </message>
    <message id="lightAndResponse">
        <source>Light &amp; response</source>
        <translation>Light &amp; response</translation>
    </message>
    <message id="brightness">
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message id="responseSpeed">
        <source>Response speed</source>
        <translation>Response speed</translation>
    </message>
    <message id="responseHint">
        <source>lower is calmer, higher reacts faster</source>
        <translation>lower is calmer, higher reacts faster</translation>
    </message>
    <message id="savedToDevice">
        <source>saved to the device</source>
        <translation>saved to the device</translation>
    </message>
    <message id="unsavedChanges">
        <source>{count} unsaved change{s}</source>
        <extracomment>{s} is filled with "s" when {count} is above 1, else with nothing.</extracomment>
        <translation>{count} unsaved change{s}</translation>
    </message>
    <message id="saveToDevice">
        <source>Save to device</source>
        <translation>Save to device</translation>
    </message>
    <message id="saveToDeviceTitle">
        <source>Send the changes to the device and persist them</source>
        <translation>Send the changes to the device and persist them</translation>
    </message>
    <message id="colourTest">
        <source>Color test</source>
        <translation>Color test</translation>
    </message>
    <message id="hue">
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message id="hexColour">
        <source>Hex colour</source>
        <translation>Hex colour</translation>
    </message>
    <message id="levelColourGreen">
        <source>Green colour</source>
        <translation>Green colour</translation>
    </message>
    <message id="levelColourOrange">
        <source>Orange colour</source>
        <translation>Orange colour</translation>
    </message>
    <message id="levelColourRed">
        <source>Red colour</source>
        <translation>Red colour</translation>
    </message>
    <message id="levelColourMax">
        <source>Flash colour</source>
        <translation>Flash colour</translation>
    </message>
    <message id="levelThresholdOrange">
        <source>Orange threshold</source>
        <translation>Orange threshold</translation>
    </message>
    <message id="levelThresholdRed">
        <source>Red threshold</source>
        <translation>Red threshold</translation>
    </message>
    <message id="levelThresholdMax">
        <source>Flash threshold</source>
        <translation>Flash threshold</translation>
    </message>
    <message id="hexadecimalOf">
        <source>{name}, hexadecimal</source>
        <translation>{name}, hexadecimal</translation>
    </message>
    <message id="settingWithUnit">
        <source>{setting} ({unit})</source>
        <translation>{setting} ({unit})</translation>
    </message>
    <message id="settingValue">
        <source>{setting}: {value}</source>
        <translation>{setting}: {value}</translation>
    </message>
    <message id="lightShows">
        <source>Light: {level}</source>
        <translation>Light: {level}</translation>
    </message>
    <message id="lightOff">
        <source>Light: off</source>
        <translation>Light: off</translation>
    </message>
    <message id="exportSettings">
        <source>Export…</source>
        <translation>Export…</translation>
    </message>
    <message id="exportSettingsTitle">
        <source>Write this indicator's saved settings to a file</source>
        <translation>Write this indicator's saved settings to a file</translation>
    </message>
    <message id="importSettings">
        <source>Import…</source>
        <translation>Import…</translation>
    </message>
    <message id="importSettingsTitle">
        <source>Load settings from a file into the card; Save sends them to the indicator</source>
        <translation>Load settings from a file into the card; Save sends them to the indicator</translation>
    </message>
    <message id="restoreSettings">
        <source>Restore…</source>
        <translation>Restore…</translation>
    </message>
    <message id="restoreSettingsTitle">
        <source>Load one of this indicator's automatic backups into the card</source>
        <translation>Load one of this indicator's automatic backups into the card</translation>
    </message>
    <message id="settingsFileFilter">
        <source>Quorvane settings</source>
        <translation>Quorvane settings</translation>
    </message>
    <message id="noBackups">
        <source>No backups of this indicator yet</source>
        <translation>No backups of this indicator yet</translation>
    </message>
    <message id="backupOf">
        <source>the backup of {date}</source>
        <extracomment>{date}: when the backup was made, in the short local form.</extracomment>
        <translation>the backup of {date}</translation>
    </message>
    <message id="backupManual">
        <source>exported</source>
        <translation>exported</translation>
    </message>
    <message id="backupBeforeSave">
        <source>before a save</source>
        <translation>before a save</translation>
    </message>
    <message id="backupFirmware">
        <source>on firmware {version}</source>
        <extracomment>In the restore list: the firmware the indicator ran when the backup was made.</extracomment>
        <translation>on firmware {version}</translation>
    </message>
    <message id="backupBeforeFirmware">
        <source>before firmware {version}</source>
        <translation>before firmware {version}</translation>
    </message>
    <message id="settingsExported">
        <source>Settings written to {file}.</source>
        <translation>Settings written to {file}.</translation>
    </message>
    <message id="settingsExportFailed">
        <source>Cannot export to {file}: {reason}</source>
        <extracomment>{reason}: the system's reason, in English.</extracomment>
        <translation>Cannot export to {file}: {reason}</translation>
    </message>
    <message id="settingsImportFailed">
        <source>Cannot import {file}: {problem}. Nothing was changed.</source>
        <extracomment>{problem}: one of the settings… texts below.</extracomment>
        <translation>Cannot import {file}: {problem}. Nothing was changed.</translation>
    </message>
    <message id="settingsLoaded">
        <source>Loaded {source} (firmware {fw}, {date}). Save to keep these settings.</source>
        <extracomment>{source}: a file name or the backupOf text.</extracomment>
        <translation>Loaded {source} (firmware {fw}, {date}). Save to keep these settings.</translation>
    </message>
    <message id="settingsLoadedFromOther">
        <source>Loaded {source} from indicator {id} (firmware {fw}, {date}). Save to keep these settings.</source>
        <translation>Loaded {source} from indicator {id} (firmware {fw}, {date}). Save to keep these settings.</translation>
    </message>
    <message id="settingsUnreadable">
        <source>the file cannot be read ({value})</source>
        <translation>the file cannot be read ({value})</translation>
    </message>
    <message id="settingsTooLarge">
        <source>the file is larger than {allowed}</source>
        <translation>the file is larger than {allowed}</translation>
    </message>
    <message id="settingsNotSettings">
        <source>it is not a Quorvane settings file</source>
        <translation>it is not a Quorvane settings file</translation>
    </message>
    <message id="settingsNewerFormat">
        <source>its format version {value} is newer than this version reads ({allowed})</source>
        <translation>its format version {value} is newer than this version reads ({allowed})</translation>
    </message>
    <message id="settingsBadFormatVersion">
        <source>format version {value} is not a version</source>
        <translation>format version {value} is not a version</translation>
    </message>
    <message id="settingsMissingField">
        <source>{field} is missing</source>
        <translation>{field} is missing</translation>
    </message>
    <message id="settingsUnknownField">
        <source>{field} is not a field of settings</source>
        <translation>{field} is not a field of settings</translation>
    </message>
    <message id="settingsRepeatedField">
        <source>{field} is given twice</source>
        <translation>{field} is given twice</translation>
    </message>
    <message id="settingsWrongType">
        <source>{field} has the wrong type</source>
        <translation>{field} has the wrong type</translation>
    </message>
    <message id="settingsOutOfRange">
        <source>{field} {value} is outside {allowed}</source>
        <translation>{field} {value} is outside {allowed}</translation>
    </message>
    <message id="settingsNotWhole">
        <source>{field} {value} is not a whole number</source>
        <translation>{field} {value} is not a whole number</translation>
    </message>
    <message id="settingsBadColour">
        <source>{field} {value} is not a #RRGGBB colour</source>
        <translation>{field} {value} is not a #RRGGBB colour</translation>
    </message>
    <message id="settingsBadDate">
        <source>{field} {value} is not a date and time</source>
        <translation>{field} {value} is not a date and time</translation>
    </message>
    <message id="settingsBadReason">
        <source>the reason {value} is unknown</source>
        <translation>the reason {value} is unknown</translation>
    </message>
    <message id="settingsThresholdOrder">
        <source>the thresholds {value} are not in the order orange &lt; red &lt; max</source>
        <translation>the thresholds {value} are not in the order orange &lt; red &lt; max</translation>
    </message>
    <message id="settingsChangedByUpdate">
        <source>The firmware update changed this indicator's settings; the settings it had before are kept in a backup.</source>
        <translation>The firmware update changed this indicator's settings; the settings it had before are kept in a backup.</translation>
    </message>
    <message id="restorePreviousSettings">
        <source>Restore previous settings</source>
        <translation>Restore previous settings</translation>
    </message>
    <message id="installFromFile">
        <source>Install from file…</source>
        <translation>Install from file…</translation>
    </message>
    <message id="installFromFileTitle">
        <source>Install a firmware image (.qfw) from a file</source>
        <translation>Install a firmware image (.qfw) from a file</translation>
    </message>
    <message id="firmwareFileFilter">
        <source>Firmware images</source>
        <translation>Firmware images</translation>
    </message>
    <message id="firmwareFileBad">
        <source>Cannot use {file}: {reason}. Nothing was sent.</source>
        <extracomment>{reason}: the check that failed, in English.</extracomment>
        <translation>Cannot use {file}: {reason}. Nothing was sent.</translation>
    </message>
    <message id="firmwareFileRefused">
        <source>{file} is not installed: {reason}. Nothing was sent.</source>
        <extracomment>{reason}: one of the blocker texts.</extracomment>
        <translation>{file} is not installed: {reason}. Nothing was sent.</translation>
    </message>
    <message id="firmwareFileOlderTitle">
        <source>Install an older firmware?</source>
        <translation>Install an older firmware?</translation>
    </message>
    <message id="firmwareFileOlder">
        <source>{file} holds firmware {version}, not newer than the {running} the indicator runs. Install it anyway?</source>
        <translation>{file} holds firmware {version}, not newer than the {running} the indicator runs. Install it anyway?</translation>
    </message>
    <message id="firmwareFileFailed">
        <source>Installing {file} failed: {reason}</source>
        <extracomment>{reason}: the update's failure, in English.</extracomment>
        <translation>Installing {file} failed: {reason}</translation>
    </message>
    <message id="connectAutomatically">
        <source>Connect automatically</source>
        <translation>Connect automatically</translation>
    </message>
    <message id="connectAutomaticallyTitle">
        <source>At start, connect to the indicator used last time when it is plugged in</source>
        <translation>At start, connect to the indicator used last time when it is plugged in</translation>
    </message>
    <message id="levelHistory">
        <source>Level history</source>
        <translation>Level history</translation>
    </message>
    <message id="spanMinutes">
        <source>{count} min</source>
        <extracomment>{count}: 1, 10 or 60.</extracomment>
        <translation>{count} min</translation>
    </message>
    <message id="spanMinutesName">
        <source>Last {count} minutes</source>
        <translation>Last {count} minutes</translation>
    </message>
    <message id="historyPoint">
        <source>{time} · {value} dBA</source>
        <translation>{time} · {value} dBA</translation>
    </message>
    <message id="noReadingsYet">
        <source>No readings since connecting yet.</source>
        <translation>No readings since connecting yet.</translation>
    </message>
    <message id="leqFigure">
        <source>Leq {value} dBA</source>
        <extracomment>Leq: the equivalent continuous level, an energy average.</extracomment>
        <translation>Leq {value} dBA</translation>
    </message>
    <message id="loudestFigure">
        <source>loudest {value} dBA at {time}</source>
        <translation>loudest {value} dBA at {time}</translation>
    </message>
    <message id="zoneShare">
        <source>{zone} {percent} %</source>
        <extracomment>{zone}: the level's label, as the meter names it.</extracomment>
        <translation>{zone} {percent} %</translation>
    </message>
    <message id="resetFigures">
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message id="exportCsv">
        <source>Export CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message id="exportCsvTitle">
        <source>Write the readings since connecting to a CSV file</source>
        <translation>Write the readings since connecting to a CSV file</translation>
    </message>
    <message id="csvFileFilter">
        <source>CSV files</source>
        <translation>CSV files</translation>
    </message>
    <message id="csvExported">
        <source>Readings written to {file}.</source>
        <translation>Readings written to {file}.</translation>
    </message>
    <message id="csvExportFailed">
        <source>Cannot export to {file}: {reason}</source>
        <translation>Cannot export to {file}: {reason}</translation>
    </message>
</context>
</TS>
