// SPDX-License-Identifier: GPL-3.0-or-later
// Access to the user's Desktop, Documents and Downloads folders.
//
// Linux asks no consent for these folders, so access is a presence and permission
// check: a folder is accessible when it can be listed to the end. location(folder)
// is the XDG user directory that QStandardPaths gives (which may not exist), or
// none. request(folder, answer) answers missing, writing nothing, when the folder
// has no location; otherwise it first sets "folderAsked.<raw value>" to true in
// the store (unless it is already true), then lists the folder on the worker pool
// and gives the answer on the GUI thread: listed when every entry could be read,
// missing when nothing is at the location, unreadable on any other failure
// (no permission, not a folder). The answer comes from a queued call, never
// inside request(). The lister and the locator are injectable for tests.
#pragma once

#include <QString>
#include <QThreadPool>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/core/SettingsStore.h"
#include "app/core/Task.h"

namespace velquin {

enum class Folder { desktop, documents, downloads };

inline constexpr std::array<Folder, 3> allFolders{Folder::desktop, Folder::documents,
                                                  Folder::downloads};

QString rawValue(Folder folder);
QString folderAskedKey(Folder folder);

// The folder's XDG user directory, or none when the system names none.
std::optional<std::filesystem::path> standardLocation(Folder folder);

enum class FolderAnswer { listed, missing, unreadable };

// Lists `folder` with opendir and readdir to the end.
FolderAnswer listFolder(const std::filesystem::path& folder);

class FolderAccess {
 public:
  using Lister = std::function<FolderAnswer(const std::filesystem::path&)>;
  using Locator = std::function<std::optional<std::filesystem::path>(Folder)>;

  FolderAccess(SettingsStore& store, QThreadPool& pool, Lister lister = listFolder,
               Locator locator = standardLocation);

  std::optional<std::filesystem::path> location(Folder folder) const { return locator_(folder); }
  bool wasAsked(Folder folder) const { return store_.boolean(folderAskedKey(folder)); }

  void request(Folder folder, std::function<void(FolderAnswer)> answer);

 private:
  SettingsStore& store_;
  QThreadPool& pool_;
  Lister lister_;
  Locator locator_;
};

}  // namespace velquin
