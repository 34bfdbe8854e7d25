// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/linux/ScreenshotFolders.h"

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

// Where a screenshot tool's settings name its save folder and its file names.
struct ToolConfig {
  const char* file;       // under $XDG_CONFIG_HOME
  const char* group;      // looked in first, then at the top level
  const char* folderKey;  // a path or a file:// URL
  const char* nameKey;
};

// Adds the tool's configured folder to `folders` and its configured name to
// `names`, when its settings file sets them. Qt's INI reading puts [General] and
// keys before any group at the top level.
void readToolConfig(const ToolConfig& tool, std::vector<ScreenshotFolder>& folders, QStringList& names) {
  const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QLatin1Char('/') + QLatin1String(tool.file);
  if (!QFile::exists(file)) return;
  QSettings settings(file, QSettings::IniFormat);
  const auto value = [&](const char* key) {
    const QString grouped =
        settings.value(QString::fromLatin1(tool.group) + QLatin1Char('/') + QLatin1String(key)).toString();
    return grouped.isEmpty() ? settings.value(QLatin1String(key)).toString() : grouped;
  };
  QString folder = value(tool.folderKey);
  if (folder.startsWith(QStringLiteral("file://"))) folder = QUrl(folder).toLocalFile();
  addFolder(folders, folder, false);
  const QString name = value(tool.nameKey);
  if (!name.isEmpty()) names << name;
}

}  // namespace

ScreenshotFolders ScreenshotFolders::current() {
  ScreenshotFolders result;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  addFolder(result.folders, pictures, false);
  addFolder(result.folders, pictures + QStringLiteral("/Screenshots"), true);
  addFolder(result.folders, pictures + '/' + gnomeShellText("Screenshots"), true);

  QString translated = gnomeShellText("Screenshot from %s");
  if (translated.endsWith(QStringLiteral(" %s"))) translated.chop(3);
  if (!translated.contains('%')) result.rules.gnomePrefixes << translated;

  addFolder(result.folders, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), false);

  // Spectacle keeps its save settings under [Save], older versions under [General];
  // Xfce Screenshooter writes its keys at the top level, newer versions under
  // [Preferences].
  readToolConfig({"spectaclerc", "Save", "defaultSaveLocation", "saveFilenameFormat"},
                 result.folders, result.rules.spectacleTemplates);
  readToolConfig({"xfce4/xfce4-screenshooter", "Preferences", "screenshot_dir", "title"},
                 result.folders, result.rules.xfceTitles);
  return result;
}

}  // namespace velquin
