// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/UpdateTexts.h"

namespace velquin::UpdateTexts {
namespace {

// The same lowercase words appear in the notified key and the log line, so the two agree.
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

QString checking() { return QStringLiteral("Checking for updates\u2026"); }
QString upToDate() { return QStringLiteral("Velquin is up to date."); }
QString available(const QString& version) {
  // %1 takes the version as given, e.g. "Velquin 1.5 is available."
  return QStringLiteral("Velquin %1 is available.").arg(version);
}
QString installAndRestart() { return QStringLiteral("Install and Restart"); }
QString openDownloadPage() { return QStringLiteral("Open Download Page"); }
QString later() { return QStringLiteral("Later"); }
QString checkFailed(const QString& reason) {
  return QStringLiteral("Couldn't check for updates: %1").arg(reason);
}
QString downloadFailed(const QString& reason) {
  return QStringLiteral("Couldn't download the update: %1").arg(reason);
}
QString noFeed() {
  // Shown in place of a check result when the build has no update feed.
  return QStringLiteral(
      "This copy of Velquin doesn't look for updates itself. New versions come from where you got it: "
      "your distribution's packages or the Velquin download page.");
}

QString notifiedKey(const QString& version, bool readyToInstall) {
  // Version 2.1 downloaded gives "2.1|true"; UpdateController compares this with the stored key,
  // so any change in format makes each already-notified update post its banner once more.
  return version + QLatin1Char('|') + boolText(readyToInstall);
}
QString installingLine() { return QStringLiteral("Installing the downloaded update"); }
QString waitingLine(const QString& version, bool readyToInstall) {
  // The two-argument arg fills %1 and %2 in one pass, so a version that contains "%2" is not
  // substituted a second time.
  return QStringLiteral("Update %1 waiting (downloaded: %2)").arg(version, boolText(readyToInstall));
}

}  // namespace velquin::UpdateTexts
