// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the settings window, its General tab and its Detection tab.
#pragma once

#include <QString>

namespace velquin::SettingsTexts {

// The window's tabs.
inline const QString general = QStringLiteral("General");
// Each tab's title is used both as the text of its toolbar action and as the window title while
// that tab is selected.
inline const QString detection = QStringLiteral("Detection");

// General: login item.
inline const QString launchAtLogin = QStringLiteral("Launch at login");
// Shown beside the Open Login Items button only while the login item's status is requiresApproval.
inline const QString allowAtLogin = QStringLiteral("Allow Velquin in Settings to start it at login.");
// Ends in a single ellipsis character, as the button opens something more.
inline const QString openLoginItems = QStringLiteral("Open Login Items\u2026");
// Becomes the orange line under the checkbox when changing the login item fails.
QString couldNotChangeLoginItem(const QString& reason);  // "Couldn't change it: …"

// General: where copies go.
inline const QString saveRedactedCopies = QStringLiteral("Save redacted copies");
inline const QString nextToOriginal = QStringLiteral("Next to the original");
inline const QString inAFolder = QStringLiteral("In a folder");
inline const QString folder = QStringLiteral("Folder");
// choose labels the button in the tab, chooseButton labels the dialog's accept button, and
// chooserMessage is the dialog's caption.
inline const QString choose = QStringLiteral("Choose\u2026");
inline const QString chooseButton = QStringLiteral("Choose");
inline const QString chooserMessage = QStringLiteral("Redacted copies will be saved in this folder.");
// Shown in orange under the folder row whenever the settings report that the folder is missing,
// whatever the save location.
inline const QString folderMissing = QStringLiteral(
    "This folder isn't available. Copies go to Velquin's own folder until it is back.");
inline const QString saveFooter = QStringLiteral(
    "When the original is somewhere temporary, like a screenshot thumbnail or a mail "
    "attachment, the copy goes to Velquin's own folder.");

// General: the tray.
inline const QString keepCopiesFor = QStringLiteral("Keep copies in the tray for");
// Mapped one to one from the three TrayRetention cases by the General tab.
inline const QString oneHour = QStringLiteral("1 hour");
inline const QString twentyFourHours = QStringLiteral("24 hours");
inline const QString sevenDays = QStringLiteral("7 days");
// Label of the shortcut recorder row in the tray section.
inline const QString openTheTray = QStringLiteral("Open the tray");
inline const QString trayFooter = QStringLiteral(
    "The tray also shows each original, so it empties itself. Copies in Velquin's own "
    "folder leave with it; the others stay where they are. Click the notch to open the "
    "tray, or use the shortcut.");

// General: screenshots.
inline const QString offerScreenshots = QStringLiteral("Offer to redact new screenshots");
inline const QString screenshotsFooter = QStringLiteral(
    "After a screenshot is saved or copied, the notch offers to redact it, or to take more "
    "and redact them together. When it was copied to the clipboard, the redacted copies "
    "replace it there. Velquin only notices that a screenshot appeared, and reads it only "
    "if you click Redact or Take More.");

// General: updates.
inline const QString updates = QStringLiteral("Updates");
inline const QString checkAutomatically = QStringLiteral("Check for updates automatically");
inline const QString downloadAutomatically = QStringLiteral("Download updates automatically");
inline const QString checkNow = QStringLiteral("Check Now");
// The argument already includes the build in parentheses.
QString versionLine(const QString& versionString);  // "Velquin 1.4 (87)"
QString lastChecked(const QString& relativeDate);   // "Last checked yesterday"
// Each footer is added below its section as a wrapped label in the secondary colour.
inline const QString updatesFooter = QStringLiteral(
    "Velquin never interrupts you to update: a notification and the tray icon tell you "
    "when a new version is ready. Updates are free.");

// Detection.
inline const QString alwaysRedact = QStringLiteral("Always redact");
inline const QString alwaysRedactFooter = QStringLiteral("Found as whole words. Case and accents don't matter.");
inline const QString newTerm = QStringLiteral("New term");
inline const QString newTermPrompt = QStringLiteral("Client, company, project\u2026");
inline const QString add = QStringLiteral("Add");
inline const QString noTermsYet = QStringLiteral("No terms yet.");
// For example removeTerm("draft") gives "Remove draft".
QString removeTerm(const QString& term);  // "Remove " + term
inline const QString findNames = QStringLiteral("Find people's names (beta)");
inline const QString findNamesDetail = QStringLiteral(
    "Uses Velquin's built-in name lists. It misses some names and flags some words that "
    "aren't: check the review.");

}  // namespace velquin::SettingsTexts
