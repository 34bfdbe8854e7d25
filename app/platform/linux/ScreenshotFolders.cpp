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

// Without a gnome-shell catalogue, dgettext returns the English text unchanged.
QString gnomeShellText(const char* text) { return QString::fromUtf8(dgettext("gnome-shell", text)); }

// Converts through the local file-name encoding, matching the bytes on disk.
std::filesystem::path fsPath(const QString& text) { return QFile::encodeName(text).toStdString(); }

void addFolder(std::vector<ScreenshotFolder>& folders, const QString& path, bool isScreenshotsFolder) {
  // Empty or relative locations are skipped.
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return;
  const std::filesystem::path clean = fsPath(QDir::cleanPath(path));
  for (const ScreenshotFolder& folder : folders) {
    // Duplicates are compared after cleaning, and the first one added keeps its flag; an
    // untranslated "Screenshots" therefore adds nothing a second time.
    if (folder.path == clean) return;
  }
  folders.push_back({clean, isScreenshotsFolder});
}

// The value of `key` in `group`, else at the top level (where Qt's INI reading
// puts [General] and keys before any group).
QString configValue(QSettings& settings, const QString& group, const QString& key) {
  const QString grouped = settings.value(group + '/' + key).toString();
  // An empty value in the group, even one set explicitly, falls back to the top-level key.
  return grouped.isEmpty() ? settings.value(key).toString() : grouped;
}

QString localPath(const QString& location) {
  return location.startsWith(QStringLiteral("file://")) ? QUrl(location).toLocalFile() : location;
}

QString configFile(const QString& relativePath) {
  // The user's writable generic configuration folder, usually "~/.config".
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' + relativePath;
}

}  // namespace

ScreenshotFolders ScreenshotFolders::current() {
  ScreenshotFolders result;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Folders keep the order they are added: Pictures, its screenshot subfolders, Desktop, then the
  // tools' own folders.
  addFolder(result.folders, pictures, false);
  addFolder(result.folders, pictures + QStringLiteral("/Screenshots"), true);
  addFolder(result.folders, pictures + '/' + gnomeShellText("Screenshots"), true);

  QString translated = gnomeShellText("Screenshot from %s");
  // "Screenshot from %s" becomes the prefix "Screenshot from".
  if (translated.endsWith(QStringLiteral(" %s"))) translated.chop(3);
  // A translation whose placeholder is not at the end still holds '%' and cannot serve as a plain
  // prefix, so no GNOME prefix is recorded.
  if (!translated.contains('%')) result.rules.gnomePrefixes << translated;

  addFolder(result.folders, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), false);

  // Spectacle keeps its save settings under [Save], older versions under [General].
  const QString spectaclerc = configFile(QStringLiteral("spectaclerc"));
  // When the tool's config file is missing, that tool adds no folder and no rule.
  if (QFile::exists(spectaclerc)) {
    QSettings settings(spectaclerc, QSettings::IniFormat);
    const QString group = QStringLiteral("Save");
    addFolder(result.folders, localPath(configValue(settings, group, QStringLiteral("defaultSaveLocation"))),
              false);
    const QString format = configValue(settings, group, QStringLiteral("saveFilenameFormat"));
    // The file-name template is kept as written and is not expanded here.
    if (!format.isEmpty()) result.rules.spectacleTemplates << format;
  }

  // Xfce Screenshooter writes its keys at the top level, newer versions under [Preferences].
  const QString screenshooterrc = configFile(QStringLiteral("xfce4/xfce4-screenshooter"));
  if (QFile::exists(screenshooterrc)) {
    QSettings settings(screenshooterrc, QSettings::IniFormat);
    const QString group = QStringLiteral("Preferences");
    addFolder(result.folders, localPath(configValue(settings, group, QStringLiteral("screenshot_dir"))),
              false);
    const QString title = configValue(settings, group, QStringLiteral("title"));
    // An empty title adds no rule.
    if (!title.isEmpty()) result.rules.xfceTitles << title;
  }
  return result;
}

}  // namespace velquin
