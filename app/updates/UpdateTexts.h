// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the updater and its dialogs, and the update controller's log lines.
#pragma once

#include <QString>

namespace velquin::UpdateTexts {

QString checking();                         // "Checking for updates…"
QString upToDate();                         // "Velquin is up to date."
QString available(const QString& version);  // "Velquin 1.5 is available."
QString installAndRestart();
QString openDownloadPage();
QString later();
QString checkFailed(const QString& reason);     // "Couldn't check for updates: …"
QString downloadFailed(const QString& reason);  // "Couldn't download the update: …"
// Where a build without an update feed gets its updates from.
QString noFeed();

QString notifiedKey(const QString& version, bool readyToInstall);  // "2.1|true"
QString installingLine();                                          // "Installing the downloaded update"
QString waitingLine(const QString& version, bool readyToInstall);  // "Update 2.1 waiting (downloaded: true)"

}  // namespace velquin::UpdateTexts
