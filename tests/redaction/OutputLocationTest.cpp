// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/OutputLocation.h"

#include <QDir>
#include <gtest/gtest.h>

#include "OutputTestSupport.h"

namespace velquin {
namespace {

using outputtest::Folder;
using outputtest::ScopedEnvironment;
namespace fs = std::filesystem;

// The table expects every folder under the system temporary paths, the runtime folder, the cache
// folder and the sandbox app folders (.var/app and snap) to count as transient. Near misses such
// as snapshots, .var/lib, /tmpfiles and /var/tmpx must not count.
TEST(OutputLocation, TransientFolders) {
  Folder tree = outputtest::ordinaryFolder();
  const fs::path home = tree / "home";
  const fs::path runtime = tree / "run-user";
  const fs::path cache = tree / "xdg-cache";
  for (const fs::path& folder :
       {home / "Downloads", home / ".cache" / "thunderbird", home / ".var" / "app" / "org.x" / "d",
        home / "snap" / "firefox", home / "snapshots", home / ".var" / "lib", runtime / "doc",
        cache / "evolution", tree / "plain"}) {
    // The folders are made on disk because the symlink cases, and a child that does not yet exist
    // under a link, depend on paths that can really be resolved.
    fs::create_directories(folder);
  }
  // A real folder under QDir::tempPath() covers a temporary root that need not be /tmp. It is
  // reached both directly and through the link-to-temp symlink.
  Folder inTemp(QDir::tempPath().toStdString());
  fs::create_symlink(inTemp.path(), tree / "link-to-temp");
  fs::create_symlink(home / "Downloads", tree / "link-to-downloads");
  // ScopedEnvironment restores the variable when it leaves scope, so runtime stays the runtime
  // folder for the whole test.
  ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime.string());

  struct Case {
    fs::path folder;
    bool expected;
  };
  const std::vector<Case> withXdgCache{
      {"/tmp", true},
      {"/tmp/sub/dir", true},
      {"/var/tmp/x", true},
      {"/dev/shm", true},
      {inTemp.path(), true},
      {runtime / "doc", true},
      {cache / "evolution", true},
      {home / ".var" / "app" / "org.x" / "d", true},
      {home / "snap" / "firefox", true},
      {tree / "link-to-temp", true},
      {tree / "link-to-temp" / "not-yet-created", true},
      {home / "Downloads", false},
      {tree / "link-to-downloads", false},
      {home / ".cache" / "thunderbird", false},  // XDG_CACHE_HOME points elsewhere
      {home / "snapshots", false},
      {home / ".var" / "lib", false},
      {tree / "plain", false},
      {"/tmpfiles", false},
      {"/var/tmpx", false},
  };
  {
    // This setting is scoped to the block. While XDG_CACHE_HOME points to cache,
    // home/.cache/thunderbird is expected to be ordinary, because the cache root has moved.
    ScopedEnvironment cacheVariable("XDG_CACHE_HOME", cache.string());
    for (const Case& c : withXdgCache) {
      EXPECT_EQ(OutputLocation::isTransientFolder(c.folder, home), c.expected) << c.folder;
    }
  }
  // With XDG_CACHE_HOME unset, the expectations flip: home/.cache counts as the cache, and
  // cache/evolution becomes an ordinary folder.
  ScopedEnvironment noCacheVariable("XDG_CACHE_HOME", std::nullopt);
  EXPECT_TRUE(OutputLocation::isTransientFolder(home / ".cache" / "thunderbird", home));
  EXPECT_FALSE(OutputLocation::isTransientFolder(cache / "evolution", home));
}

TEST(OutputLocation, FolderNextToOriginalAndDirectory) {
  Folder tree = outputtest::ordinaryFolder();
  const fs::path home = tree / "home";
  fs::create_directories(home / "Downloads");
  fs::create_directories(home / ".cache");
  ScopedEnvironment homeVariable("HOME", home.string());
  ScopedEnvironment cacheVariable("XDG_CACHE_HOME", std::nullopt);

  // Downloads is ordinary, so the original's parent folder is returned. /tmp and home/.cache are
  // transient, so no folder is returned and the caller must pick another place.
  EXPECT_EQ(OutputLocation::folderNextToOriginal(home / "Downloads" / "Invoice.pdf"),
            home / "Downloads");
  EXPECT_FALSE(OutputLocation::folderNextToOriginal("/tmp/Invoice.pdf").has_value());
  EXPECT_FALSE(OutputLocation::folderNextToOriginal(home / ".cache" / "a.pdf").has_value());

  const fs::path chosen = tree / "chosen";
  // A chosen folder is returned as it stands, even for an original in /tmp, so the transient check
  // only applies to nextToOriginal.
  EXPECT_EQ(OutputLocation::directory(OutputDestination::folder(chosen), "/tmp/a.pdf"), chosen);
  EXPECT_EQ(OutputLocation::directory(OutputDestination::nextToOriginal(),
                                      home / "Downloads" / "a.pdf"),
            home / "Downloads");
  EXPECT_FALSE(
      OutputLocation::directory(OutputDestination::nextToOriginal(), "/tmp/a.pdf").has_value());

  // Equality compares the kind of destination and, for folder destinations, the path as well.
  EXPECT_EQ(OutputDestination::nextToOriginal(), OutputDestination::nextToOriginal());
  EXPECT_EQ(OutputDestination::folder("/a/b"), OutputDestination::folder("/a/b"));
  EXPECT_NE(OutputDestination::folder("/a/b"), OutputDestination::folder("/a/c"));
  EXPECT_NE(OutputDestination::folder("/a/b"), OutputDestination::nextToOriginal());
}

}  // namespace
}  // namespace velquin
