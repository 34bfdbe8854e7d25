// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of the settings file that the shell reads and writes.
//
// The six settings, the three flags (each a Boolean that reads false when
// absent), the update notice ("<version>|true" or "<version>|false") and the
// prefix of the per-folder access flags ("folderAsked.desktop", …).
#pragma once

#include <QString>

namespace velquin::SettingsKeys {

inline const QString trayRetention = QStringLiteral("trayRetention");
inline const QString saveToFolder = QStringLiteral("saveToFolder");
inline const QString outputFolder = QStringLiteral("outputFolder");
inline const QString customTerms = QStringLiteral("customTerms");
inline const QString detectNames = QStringLiteral("detectNames");
inline const QString offerScreenshots = QStringLiteral("offerScreenshots");

inline const QString welcomeShown = QStringLiteral("welcomeShown");
inline const QString welcomeTriedSample = QStringLiteral("welcomeTriedSample");
inline const QString loginItemSetUp = QStringLiteral("loginItemSetUp");
inline const QString notifiedUpdate = QStringLiteral("notifiedUpdate");
inline const QString folderAskedPrefix = QStringLiteral("folderAsked.");

}  // namespace velquin::SettingsKeys
