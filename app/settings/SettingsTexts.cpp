// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SettingsTexts.h"

namespace velquin::SettingsTexts {

QString couldNotChangeLoginItem(const QString& reason) {
  return QStringLiteral("Couldn't change it: ") + reason;
}
QString versionLine(const QString& versionString) { return QStringLiteral("Velquin ") + versionString; }
QString lastChecked(const QString& relativeDate) { return QStringLiteral("Last checked ") + relativeDate; }
QString removeTerm(const QString& term) { return QStringLiteral("Remove ") + term; }

}  // namespace velquin::SettingsTexts
