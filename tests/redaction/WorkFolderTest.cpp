// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/WorkFolder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace velquin {
namespace {

namespace fs = std::filesystem;

// Three distinct, well-formed UUIDs, so a test can make several folders whose names pass
// isWorkFolderName.
constexpr char kUuid[] = "0b7c3f7e-5a0e-4e43-9d43-3b8e2f9c1a11";
constexpr char kOtherUuid[] = "5f0b6a52-3c1d-4b8e-a2f4-7d9e0c1b2a33";
constexpr char kThirdUuid[] = "c2a1e7d4-8f3b-4a6c-9e5d-1b0f2a3c4d55";

// Sets both access and modification times to `when`, in whole seconds. AT_SYMLINK_NOFOLLOW dates a
// link itself rather than its target, so a link can look old while `elsewhere` keeps its own
// times.
void setAge(const fs::path& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A name matches only with the exact prefix, case included, followed by a whole UUID. It fails
// with no UUID, an extra trailing character, a lower-case prefix, a non-UUID suffix, or a last
// character that is not a hex digit. Names from newPath must always pass.
TEST(WorkFolder, NamesAreThePrefixAndAUuid) {
  const struct {
    std::string name;
    bool matches;
  } cases[] = {
      {std::string("Velquin-") + kUuid, true},
      {WorkFolder::newPath().filename().string(), true},
      {"Velquin-", false},
      {std::string("Velquin-") + kUuid + "x", false},
      {std::string("velquin-") + kUuid, false},
      {"Velquin-clipboard-1234", false},
      {"Velquin-0b7c3f7e-5a0e-4e43-9d43-3b8e2f9c1a1z", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WorkFolder::isWorkFolderName(c.name), c.matches) << c.name;
}

// An earlier run's work folder with a partial copy goes; a folder of this run, a
// link named like a work folder (and the folder it points to), a file of that
// name and a folder of another name stay.
TEST(WorkFolder, StaleFoldersOfEarlierRunsAreRemovedWithoutFollowingLinks) {
  QTemporaryDir root;
  const fs::path tmp = fs::path(root.path().toStdString()) / "tmp";
  const fs::path elsewhere = fs::path(root.path().toStdString()) / "elsewhere";
  fs::create_directories(tmp);
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "precious.pdf") << "keep";
  // runStart divides earlier runs from this one. Entries dated an hour before it are candidates
  // for removal, while the folder dated one second after counts as this run's.
  const std::time_t runStart = std::time(nullptr);

  const fs::path stale = tmp / (std::string("Velquin-") + kUuid);
  fs::create_directories(stale / "inner");
  std::ofstream(stale / "partial_r.pdf") << "partial";
  // This link inside the stale folder leads to `elsewhere`. precious.pdf surviving shows the
  // removal deletes the link without walking into the folder it points to.
  fs::create_directory_symlink(elsewhere, stale / "inner" / "link");
  setAge(stale, runStart - 3600);

  const fs::path linked = tmp / (std::string("Velquin-") + kOtherUuid);
  fs::create_directory_symlink(elsewhere, linked);
  setAge(linked, runStart - 3600);

  const fs::path current = tmp / (std::string("Velquin-") + kThirdUuid);
  fs::create_directories(current);
  setAge(current, runStart + 1);

  const fs::path plainFile = tmp / WorkFolder::newPath().filename();
  std::ofstream(plainFile) << "not a folder";
  setAge(plainFile, runStart - 3600);
  const fs::path otherName = tmp / "Velquin-clipboard-1";
  fs::create_directories(otherName);
  setAge(otherName, runStart - 3600);

  // Only `stale` is counted and removed. The top-level link, this run's folder, the plain file and
  // the folder of another name all stay.
  EXPECT_EQ(WorkFolder::removeStaleIn(tmp, runStart), 1);
  // symlink_status is used so that a leftover dangling link would still count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_TRUE(fs::exists(elsewhere / "precious.pdf"));
  EXPECT_TRUE(fs::is_directory(current));
  EXPECT_TRUE(fs::is_regular_file(plainFile));
  EXPECT_TRUE(fs::is_directory(otherName));
  // A folder that does not exist yields 0 rather than failing.
  EXPECT_EQ(WorkFolder::removeStaleIn(tmp / "missing", runStart), 0);
}

// A folder a running redaction holds stays however old it looks, whichever
// process asks; once the redaction gives it up, it goes like any other.
TEST(WorkFolder, AFolderInUseIsNeverStale) {
  QTemporaryDir root;
  const fs::path tmp(root.path().toStdString());
  const std::time_t runStart = std::time(nullptr);
  const fs::path inUse = tmp / (std::string("Velquin-") + kUuid);
  // A folder made through create counts as held, which is why removeStaleIn leaves it despite a
  // time an hour before runStart.
  WorkFolder::create(inUse);
  std::ofstream(inUse / "partial_r.pdf") << "partial";
  setAge(inUse, runStart - 3600);

  EXPECT_EQ(WorkFolder::removeStaleIn(tmp, runStart), 0);
  EXPECT_TRUE(fs::is_regular_file(inUse / "partial_r.pdf"));

  // A forked child repeats the sweep, so the hold must be seen by another process as well. The
  // child reports only through its exit status: 0 when it removed nothing and the folder still
  // exists.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(WorkFolder::removeStaleIn(tmp, runStart) == 0 && fs::exists(inUse) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process removed a folder in use";

  // An unheld old folder beside the held one is still removed, so the hold protects only its own
  // folder.
  const fs::path leftBehind = tmp / (std::string("Velquin-") + kOtherUuid);
  fs::create_directories(leftBehind);
  setAge(leftBehind, runStart - 3600);
  EXPECT_EQ(WorkFolder::removeStaleIn(tmp, runStart), 1);
  EXPECT_FALSE(fs::exists(leftBehind));

  // remove gives up the hold and deletes the folder together with its partial copy.
  WorkFolder::remove(inUse);
  EXPECT_FALSE(fs::exists(inUse));
}

}  // namespace
}  // namespace velquin
