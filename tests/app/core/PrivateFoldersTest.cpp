// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "app/core/PrivateFolders.h"
#include "library/redaction/OutputLocation.h"
#include "support/PrivateBase.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

using test::modeOf;

// The umask is process-wide, so it is changed for this single call and restored straight after.
// This checks that the base comes out 0700 under a restrictive mask without affecting later tests.
TEST(PrivateFolders, BaseInTheTemporaryFolderIsCreatedPrivate) {
  test::PrivateBaseFixture fixture;
  const mode_t previous = ::umask(0077 | 0022);
  const fs::path base = PrivateFolders::base();
  ::umask(previous);
  EXPECT_EQ(base, fixture.expectedBase());
  EXPECT_EQ(modeOf(base), 0700u);
  // A second call returns the same path instead of making a new folder.
  EXPECT_EQ(PrivateFolders::base(), base) << "an existing private base is reused";
  // The base must count as a transient folder relative to the home path.
  EXPECT_TRUE(OutputLocation::isTransientFolder(base, QDir::homePath().toStdString()));
}

// A private 0700 XDG_RUNTIME_DIR is used first, with the base at runtime/velquin. If that folder
// becomes 0755, or the variable holds a relative path, the temporary-folder base is used instead.
TEST(PrivateFolders, BaseInTheRuntimeFolderWhenItIsPrivate) {
  test::PrivateBaseFixture fixture;
  const fs::path runtime = fixture.root() / "run";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  // ScopedEnvironment sets the variable for its scope. The later relative value overrides it until
  // that scope ends.
  test::ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.c_str());
  const fs::path base = PrivateFolders::base();
  EXPECT_EQ(base, runtime / "velquin");
  EXPECT_EQ(modeOf(base), 0700u);
  EXPECT_TRUE(OutputLocation::isTransientFolder(base, QDir::homePath().toStdString()));

  ASSERT_EQ(::chmod(runtime.c_str(), 0755), 0);
  EXPECT_EQ(PrivateFolders::base(), fixture.expectedBase()) << "a shared runtime folder is passed over";
  test::ScopedEnvironment relative("XDG_RUNTIME_DIR", "run");
  EXPECT_EQ(PrivateFolders::base(), fixture.expectedBase());
}

// Two separate fixtures: one with a symlink at the expected base path, one with a real folder
// there in mode 0755. In both, base() throws PrivateFolderError, and makeClipboardFolder throws
// too.
TEST(PrivateFolders, BaseThatIsALinkOrSharedIsRefused) {
  {
    test::PrivateBaseFixture fixture;
    const fs::path elsewhere = fixture.root() / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    fs::create_directory_symlink(elsewhere, fixture.expectedBase());
    EXPECT_THROW(PrivateFolders::base(), PrivateFolderError);
    EXPECT_THROW(PrivateFolders::makeClipboardFolder(), PrivateFolderError);
  }
  {
    test::PrivateBaseFixture fixture;
    ASSERT_EQ(::mkdir(fixture.expectedBase().c_str(), 0755), 0);
    // mkdir's mode is reduced by the umask, so chmod sets 0755 exactly.
    ASSERT_EQ(::chmod(fixture.expectedBase().c_str(), 0755), 0);
    try {
      PrivateFolders::base();
      FAIL() << "a base with mode 0755 was accepted";
    } catch (const PrivateFolderError& error) {
      // The error message is checked word for word.
      EXPECT_STREQ(error.what(), "Couldn't create a private temporary folder");
    }
  }
}

// Each call makes a new folder directly under the base, named with the prefix and an upper-case
// 36-character UUID, in mode 0700.
TEST(PrivateFolders, ClipboardFoldersAreNewPrivateAndUpperCase) {
  test::PrivateBaseFixture fixture;
  const fs::path first = PrivateFolders::makeClipboardFolder();
  const fs::path second = PrivateFolders::makeClipboardFolder();
  EXPECT_NE(first, second);
  EXPECT_EQ(first.parent_path(), fixture.expectedBase());
  const std::string name = first.filename().string();
  ASSERT_TRUE(name.starts_with("Velquin-clipboard-"));
  // 36 characters is the hyphenated text form of a UUID.
  const std::string uuid = name.substr(std::string("Velquin-clipboard-").size());
  EXPECT_EQ(uuid.size(), 36u);
  EXPECT_EQ(QString::fromStdString(uuid).toUpper().toStdString(), uuid);
  EXPECT_EQ(modeOf(first), 0700u);
}

// removeOwnedFolder returns false and touches nothing when given a symlink to a folder or a plain
// file. For a real folder it removes the whole tree, deleting inner links as links, so the file in
// the link target survives.
TEST(PrivateFolders, RemovalTakesOnlyRealFoldersAndNeverFollowsLinks) {
  test::PrivateBaseFixture fixture;
  const fs::path target = fixture.root() / "Documents";
  fs::create_directory(target);
  std::ofstream(target / "keep.txt") << "mine";
  const fs::path link = fixture.root() / "linked";
  fs::create_directory_symlink(target, link);
  EXPECT_FALSE(PrivateFolders::removeOwnedFolder(link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(target / "keep.txt"));

  const fs::path file = fixture.root() / "plain";
  std::ofstream(file) << "x";
  EXPECT_FALSE(PrivateFolders::removeOwnedFolder(file));
  EXPECT_TRUE(fs::exists(file));

  const fs::path folder = fixture.root() / "folder";
  fs::create_directories(folder / "inner");
  fs::create_directory_symlink(target, folder / "inner" / "link");
  EXPECT_TRUE(PrivateFolders::removeOwnedFolder(folder));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(target / "keep.txt")) << "a link inside is removed as a link";
}

}  // namespace
}  // namespace velquin
