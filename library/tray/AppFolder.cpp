// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tray/AppFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "library/tray/AppFolderCleanup.h"
#include "library/tray/Date.h"

namespace velquin {
namespace {

// An unset variable, an empty one and a relative path are all rejected.
bool isAbsoluteSetting(const char* value) {
  return value != nullptr && value[0] == '/';
}

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); isAbsoluteSetting(home)) {
    return home;
  }
  // sysconf gives -1 when the limit is indeterminate. The buffer for the password record's strings
  // then gets 16384 bytes.
  long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (bufferSize <= 0) {
    bufferSize = 16384;
  }
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
  passwd record{};
  passwd* found = nullptr;
  // If the call returns 0 with found left null, the user has no entry. In that case, on an error,
  // or with a relative home, the root folder is used.
  if (::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && isAbsoluteSetting(found->pw_dir)) {
    return found->pw_dir;
  }
  return "/";
}

std::filesystem::path dataFolder() {
  if (const char* dataHome = std::getenv("XDG_DATA_HOME"); isAbsoluteSetting(dataHome)) {
    return dataHome;
  }
  // For example, HOME=/home/u gives /home/u/.local/share.
  return homeFolder() / ".local" / "share";
}

std::filesystem::path standardAppFolder() { return dataFolder() / "Velquin" / "Redacted"; }

}  // namespace

std::filesystem::path appFolderURL() {
  const std::filesystem::path standard = standardAppFolder();
  const std::optional<std::filesystem::path> link = AppFolderCleanup::linkedFolder(standard);
  if (!link) return standard;
  // Here "Redacted" itself is the link, so its sibling is used: /d/Velquin/Redacted becomes
  // /d/Velquin/Redacted-local.
  if (*link == standard) return standard.parent_path() / "Redacted-local";
  // Otherwise the link is "Velquin": /d/Velquin/Redacted becomes /d/Velquin-local/Redacted.
  return standard.parent_path().parent_path() / "Velquin-local" / "Redacted";
}

std::optional<std::filesystem::path> linkedAppFolder() {
  return AppFolderCleanup::linkedFolder(standardAppFolder());
}

ExpiredCopiesRemoval removeExpiredCopies(double olderThan, Date now) {
  const std::filesystem::path standard = standardAppFolder();
  // The data folder lies two levels above Velquin/Redacted. It is opened with links followed; each
  // name below it is not.
  const std::filesystem::path data = standard.parent_path().parent_path();
  // The standard folder and both folders used while a link stood, whether or
  // not the link still does: a copy kept in one outlives the link.
  const std::vector<std::string> folders[] = {
      {"Velquin", "Redacted"}, {"Velquin", "Redacted-local"}, {"Velquin-local", "Redacted"}};
  // Starts from the link standing now, so it is reported even when no walk below meets it. A link
  // met while walking is recorded only when none is recorded yet.
  ExpiredCopiesRemoval removal{0, linkedAppFolder()};
  for (const std::vector<std::string>& names : folders) {
    const AppFolderCleanup::OpenedFolder opened = AppFolderCleanup::openRealFolder(data, names);
    if (opened.linkedPart && !removal.skippedLink) removal.skippedLink = opened.linkedPart;
    if (opened.descriptor < 0) continue;
    for (const std::string& name : AppFolderCleanup::staleNames(opened.descriptor, now, olderThan)) {
      // unlinkat with no flags removes a non-directory entry relative to the opened folder. A
      // failed removal is not counted.
      if (::unlinkat(opened.descriptor, name.c_str(), 0) == 0) ++removal.removed;
    }
    ::close(opened.descriptor);
  }
  return removal;
}

}  // namespace velquin
