// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/LoginItemService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace velquin {
namespace {

// Also used to look for a system entry of the same name, which the user's entry then masks.
const QString entryName = QStringLiteral("velquin.desktop");

// The text is the system's message, e.g. ENOTDIR gives "Not a directory".
LoginItemError systemError(int error) { return LoginItemError(std::strerror(error)); }

// The value of `key` in the [Desktop Entry] group, trimmed; empty when absent.
QString entryValue(const QByteArray& contents, const QByteArray& key) {
  // Any line starting with '[' switches groups, so only keys after "[Desktop Entry]" count and the
  // first matching key wins; trimming also drops a CR before the line feed.
  bool inMainGroup = false;
  for (const QByteArray& rawLine : contents.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (line.startsWith('[')) {
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const qsizetype equals = line.indexOf('=');
    // The key must match exactly, so a localized "Hidden[de]=" is not read as "Hidden".
    if (equals < 0 || line.left(equals).trimmed() != key) continue;
    return QString::fromUtf8(line.mid(equals + 1).trimmed());
  }
  return {};
}

// Makes `folder` and its parents; a part that exists but is no directory fails
// with the system's ENOTDIR, which QDir::mkpath would not report.
void makeFolder(const QString& folder) {
  std::string path;
  for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path += '/';
    path += QFile::encodeName(part).toStdString();
    // Each part is created with mode 0700; an existing directory fails with EEXIST, passes the
    // stat check and the loop goes on.
    if (::mkdir(path.c_str(), 0700) == 0) continue;
    const int error = errno;
    struct stat info {};
    // When the part cannot be examined either, the mkdir error is thrown (e.g. EACCES), not the
    // stat one.
    if (::stat(path.c_str(), &info) != 0) throw systemError(error);
    if (!S_ISDIR(info.st_mode)) throw systemError(ENOTDIR);
  }
}

}  // namespace

QString desktopEntryExecArgument(const QString& path) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : path) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\')) {
      quoted += QLatin1Char('\\');
    }
    quoted += c;
    if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
  }
  quoted += QLatin1Char('"');
  // This runs after quoting, so the escaping backslashes are doubled too: "/a$b" becomes
  // "\"/a\\$b\"" and a backslash in the path becomes four in the file.
  return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

LoginItemService::Environment LoginItemService::processEnvironment() {
  Environment environment;
  environment.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An unset, empty or relative XDG_CONFIG_HOME is ignored in favour of "~/.config".
  if (!environment.configHome.startsWith(QLatin1Char('/'))) {
    environment.configHome = QDir::homePath() + QStringLiteral("/.config");
  }
  // Relative entries are dropped; an unset variable splits into one empty entry, which is dropped,
  // so "/etc/xdg" is used.
  for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'))) {
    if (dir.startsWith(QLatin1Char('/'))) environment.configDirs << dir;
  }
  if (environment.configDirs.isEmpty()) environment.configDirs << QStringLiteral("/etc/xdg");
  const QString appImage = qEnvironmentVariable("APPIMAGE");
  // $APPIMAGE is used only when absolute, since the mounted image path differs from launch to
  // launch.
  environment.executable =
      appImage.startsWith(QLatin1Char('/')) ? appImage : QCoreApplication::applicationFilePath();
  return environment;
}

LoginItemService::LoginItemService() : LoginItemService(processEnvironment()) {}

LoginItemService::LoginItemService(Environment environment) : environment_(std::move(environment)) {}

LoginItemService& LoginItemService::shared() {
  // Built once, with thread-safe static initialization, and never deleted, so it is not destroyed
  // during static teardown.
  static LoginItemService* const service = new LoginItemService();
  return *service;
}

QString LoginItemService::entryPath() const {
  return environment_.configHome + QStringLiteral("/autostart/") + entryName;
}

LoginItemStatus LoginItemService::status() const {
  // Checked before the file, so an unknown executable reports notFound even when an entry exists.
  if (!environment_.executable.startsWith(QLatin1Char('/'))) return LoginItemStatus::notFound;
  QFile entry(entryPath());
  // A missing or unreadable entry counts as not registered.
  if (!entry.open(QIODevice::ReadOnly)) return LoginItemStatus::notRegistered;
  // Only the first 64 KiB are examined; keys after that are not seen.
  const QByteArray contents = entry.read(64 * 1024);
  if (entryValue(contents, "Hidden").compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
      entryValue(contents, "X-GNOME-Autostart-enabled")
              .compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) {
    return LoginItemStatus::notRegistered;
  }
  return LoginItemStatus::enabled;
}

void LoginItemService::registerItem() {
  // Throws "No such file or directory" rather than writing an entry with an empty Exec.
  if (!environment_.executable.startsWith(QLatin1Char('/'))) throw systemError(ENOENT);
  const QString contents = QStringLiteral(
                               "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Velquin\n"
                               "Exec=%1\n"
                               "X-GNOME-Autostart-enabled=true\n")
                               .arg(desktopEntryExecArgument(environment_.executable));
  // Overwrites any user entry, including a Hidden=true mask written by unregisterItem.
  writeEntry(contents.toUtf8());
}

void LoginItemService::unregisterItem() {
  if (systemEntryExists()) {
    // Deleting the user file would let the system entry start the program, so a masking entry
    // replaces it.
    writeEntry(QByteArrayLiteral("[Desktop Entry]\nType=Application\nName=Velquin\nHidden=true\n"));
    return;
  }
  const QByteArray path = QFile::encodeName(entryPath());
  // An entry that is already gone is not an error.
  if (::unlink(path.constData()) != 0 && errno != ENOENT) throw systemError(errno);
}

bool LoginItemService::systemEntryExists() const {
  for (const QString& dir : environment_.configDirs) {
    if (QFileInfo::exists(dir + QStringLiteral("/autostart/") + entryName)) return true;
  }
  return false;
}

void LoginItemService::writeEntry(const QByteArray& contents) {
  makeFolder(environment_.configHome + QStringLiteral("/autostart"));
  QSaveFile file(entryPath());
  // QSaveFile replaces the file only on commit, so a failed or short write leaves the previous
  // entry as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() ||
      !file.commit()) {
    throw LoginItemError(file.errorString().toStdString());
  }
}

}  // namespace velquin
