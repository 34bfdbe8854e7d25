// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/linux/ScreenshotFolders.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <libintl.h>

namespace velquin {
namespace {

QString gnomeShellText(const char* text) { return QString::fromUtf8(dgettext("gnome-shell", text)); }

std::filesystem::path fsPath(const QString& text) { return QFile::encodeName(text).toStdString(); }

void addFolder(std::vector<ScreenshotFolder>& folders, const QString& path, bool isScreenshotsFolder) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return;
  const std::filesystem::path clean = fsPath(QDir::cleanPath(path));
  for (const ScreenshotFolder& folder : folders) {
    if (folder.path == clean) return;
  }
  folders.push_back({clean, isScreenshotsFolder});
}

// Spectacle keeps its save settings under [Save], older versions under [General]
// (which Qt's INI reading gives as top-level keys).
QString spectacleValue(QSettings& settings, const QString& key) {
  const QString saved = settings.value(QStringLiteral("Save/") + key).toString();
  return saved.isEmpty() ? settings.value(key).toString() : saved;
}

}  // namespace

ScreenshotFolders ScreenshotFolders::current() {
  ScreenshotFolders result;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  addFolder(result.folders, pictures, false);
  addFolder(result.folders, pictures + QStringLiteral("/Screenshots"), true);
  addFolder(result.folders, pictures + '/' + gnomeShellText("Screenshots"), true);

  result.rules.gnomePrefixes << QStringLiteral("Screenshot from");
  QString translated = gnomeShellText("Screenshot from %s");
  if (translated.endsWith(QStringLiteral(" %s"))) translated.chop(3);
  if (!translated.contains('%') && !result.rules.gnomePrefixes.contains(translated)) {
    result.rules.gnomePrefixes << translated;
  }

  const QString spectaclerc =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/spectaclerc");
  if (QFile::exists(spectaclerc)) {
    QSettings settings(spectaclerc, QSettings::IniFormat);
    QString location = spectacleValue(settings, QStringLiteral("defaultSaveLocation"));
    if (location.startsWith(QStringLiteral("file://"))) location = QUrl(location).toLocalFile();
    addFolder(result.folders, location, false);
    const QString format = spectacleValue(settings, QStringLiteral("saveFilenameFormat"));
    if (!format.isEmpty()) result.rules.spectacleTemplates << format;
  }
  return result;
}

}  // namespace velquin
