// SPDX-License-Identifier: GPL-3.0-or-later
// What the welcome window says, word for word.
#pragma once

#include <QString>

namespace velquin::WelcomeTexts {

// The controller uses this as the window's title and the view as the header's title.
inline const QString windowTitle = QStringLiteral("Welcome to Velquin");
inline const QString intro =
    QStringLiteral("Drop a file on the notch and get a redacted copy to share. A few things to set up first:");
inline const QString footnote =
    QStringLiteral("Velquin never asks for your password or for administrator rights.");
// The label of the footer button is kept apart from the "Done" accessible name, so either can
// change alone.
inline const QString doneButton = QStringLiteral("Done");

inline const QString notificationsTitle = QStringLiteral("Notifications");
inline const QString notificationsDetail = QStringLiteral("So you know when a redacted copy is ready.");
inline const QString loginTitle = QStringLiteral("Launch at login");
inline const QString loginDetail = QStringLiteral("So the notch is ready whenever your computer is.");
// Names the same three folders as desktop, documents and downloads below, which label the row's
// folder marks.
inline const QString foldersTitle = QStringLiteral("Desktop, Documents and Downloads");
inline const QString foldersDetail =
    QStringLiteral("So Velquin can save each copy next to its original without asking you later.");
inline const QString screenshotsTitle = QStringLiteral("Screenshots");
inline const QString screenshotsDetail = QStringLiteral(
    "After a screenshot, the notch offers to redact it, or to take a few more and redact them "
    "together. Copied ones come back redacted on the clipboard, ready to paste.");
inline const QString sampleTitle = QStringLiteral("Try it with a sample");
inline const QString sampleDetail =
    QStringLiteral("Show a made-up invoice in the file manager, then drag it onto the notch.");

// Allow is the button of the notifications and folders rows while they are not blocked; a blocked
// one shows Open Settings.
inline const QString allow = QStringLiteral("Allow");
inline const QString openSettings = QStringLiteral("Open Settings");
// Shown on the launch-at-login row only when its step is blocked; otherwise that row shows Turn
// On.
inline const QString openLoginItems = QStringLiteral("Open Login Items");
inline const QString turnOn = QStringLiteral("Turn On");
inline const QString showSample = QStringLiteral("Show Sample");
// The orange note under any row whose step is blocked.
inline const QString blockedLine = QStringLiteral("Turned off: you can allow it in Settings.");
inline const QString noNotificationService = QStringLiteral(
    "No notification service is running, so no banner can show. Start your desktop's notification "
    "service, then click Allow again.");
// "Desktop folder not found"
inline QString folderNotFound(const QString& name) { return name + QStringLiteral(" folder not found"); }
// "Desktop folder can't be read"
inline QString folderCannotBeRead(const QString& name) { return name + QStringLiteral(" folder can't be read"); }

// These names serve twice: as folder labels, and inside the folder notes, so "Desktop" becomes
// "Desktop folder not found".
inline const QString desktop = QStringLiteral("Desktop");
inline const QString documents = QStringLiteral("Documents");
inline const QString downloads = QStringLiteral("Downloads");

inline const QString toDo = QStringLiteral("To do");
inline const QString done = QStringLiteral("Done");
inline const QString turnedOff = QStringLiteral("Turned off");
inline const QString notFound = QStringLiteral("Not found");
inline const QString cannotBeRead = QStringLiteral("Can't be read");

// Ends in a colon and a space, so a reason can follow it.
inline const QString loginProblem = QStringLiteral("Couldn't turn on Launch at login: ");
inline const QString sampleProblem = QStringLiteral("Couldn't prepare the sample: ");

}  // namespace velquin::WelcomeTexts
