// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/FolderAccess.h"

#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>

namespace velquin {

// Gives the lower-case name used in the settings key; the return after the switch is only reached
// for a value outside the three enumerators.
QString rawValue(Folder folder) {
  switch (folder) {
    case Folder::desktop: return QStringLiteral("desktop");
    case Folder::documents: return QStringLiteral("documents");
    case Folder::downloads: return QStringLiteral("downloads");
  }
  return {};
}

// For example, Folder::downloads gives "folderAsked.downloads".
QString folderAskedKey(Folder folder) { return QStringLiteral("folderAsked.") + rawValue(folder); }

std::optional<std::filesystem::path> standardLocation(Folder folder) {
  // Desktop is the starting value, so any folder not matched below maps to the desktop location.
  QStandardPaths::StandardLocation location = QStandardPaths::DesktopLocation;
  if (folder == Folder::documents) location = QStandardPaths::DocumentsLocation;
  if (folder == Folder::downloads) location = QStandardPaths::DownloadLocation;
  const QString path = QStandardPaths::writableLocation(location);
  // An empty answer from Qt is reported as no location rather than as an empty path.
  if (path.isEmpty()) return std::nullopt;
  return std::filesystem::path(path.toStdString());
}

FolderAnswer listFolder(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  // Only ENOENT counts as missing; ENOTDIR, EACCES and every other opendir failure count as
  // unreadable.
  if (dir == nullptr) return errno == ENOENT ? FolderAnswer::missing : FolderAnswer::unreadable;
  // readdir returns null both at the end and on error, and sets errno only on error, so errno is
  // cleared first to tell the two apart after the loop.
  errno = 0;
  while (::readdir(dir) != nullptr) {
  }
  const bool complete = errno == 0;
  ::closedir(dir);
  return complete ? FolderAnswer::listed : FolderAnswer::unreadable;
}

FolderAccess::FolderAccess(SettingsStore& store, QThreadPool& pool, Lister lister, Locator locator)
    : store_(store), pool_(pool), lister_(std::move(lister)), locator_(std::move(locator)) {}

namespace {

Task listInBackground(QThreadPool& pool, FolderAccess::Lister lister, std::filesystem::path path,
                      std::function<void(FolderAnswer)> answer) {
  // The lister runs on a pool thread; it and the path are moved into the lambda so they live as
  // long as the job.
  auto listing = onWorker(pool, [lister = std::move(lister), path = std::move(path)] {
    return lister(path);
  });
  // Resumes once the worker has finished, then hands its result to answer.
  const FolderAnswer listed = co_await listing;
  answer(listed);
}

}  // namespace

void FolderAccess::request(Folder folder, std::function<void(FolderAnswer)> answer) {
  const std::optional<std::filesystem::path> path = locator_(folder);
  if (!path) {
    // Queued on the pool object's thread, so the caller's callback does not run before request()
    // returns.
    QMetaObject::invokeMethod(&pool_, [answer = std::move(answer)] { answer(FolderAnswer::missing); },
                              Qt::QueuedConnection);
    return;
  }
  // A flag already set is not written again: each write goes to disk.
  if (!wasAsked(folder)) store_.setBool(folderAskedKey(folder), true);
  // The flag is set before listing, so wasAsked is true even when the answer turns out missing or
  // unreadable.
  listInBackground(pool_, lister_, *path, std::move(answer));
}

}  // namespace velquin
