// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tray/AppFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "library/tray/AppFolderCleanup.h"
#include "tests/support/ScopedEnvironment.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnvironment;

// All limits and ages here are seconds, the unit `staleFiles` and `removeExpiredCopies` take.
// Twenty-five hours is 90000 s, one hour past `kOneDay`. A file made 25 hours before `now_` is
// therefore stale for a one-day limit but not for a 26-hour one.
constexpr double kOneDay = 86400;
constexpr double kOneWeek = 604800;
constexpr double kTwentyFiveHours = 25 * 3600;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  // `mkdtemp` rewrites the trailing XXXXXX of the writable buffer in place, so `pattern` holds the
  // created name afterwards. Throwing stops a test from running against a folder that was never
  // made.
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "velquin-tray-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor while a
  // failing test unwinds.
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The temporary stream is flushed and closed at the end of the full expression, so the check below
// sees the finished file. A failed ASSERT returns only from this helper, not from the calling
// test.
void writeFile(const fs::path& path) {
  std::ofstream(path) << "redacted copy";
  ASSERT_TRUE(fs::is_regular_file(path)) << path;
}

// Sets access and modification times of `path` itself (not of a link's target).
void setTimes(const fs::path& path, Date when) {
  // The seconds are truncated to whole seconds, with `tv_nsec` left at zero. Access and
  // modification times get the same stamp. AT_SYMLINK_NOFOLLOW dates a symbolic link itself, so
  // links and their targets can carry independent times.
  const double seconds = when.time_since_epoch().count();
  timespec stamp{};
  stamp.tv_sec = static_cast<time_t>(seconds);
  const timespec times[2] = {stamp, stamp};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Which date of a file its creation date is on this file system, as the clean-up
// reads it: the birth time where one is recorded, else the modification time.
struct CreationDate {
  Date date;
  bool isBirthTime = false;
};

// The kernel sets STATX_BTIME in `stx_mask` only when it filled the birth time, so that bit picks
// the field. Nanoseconds are added as a fraction of a second. EXPECT is used rather than ASSERT
// because a gtest fatal assertion cannot appear in a function returning a value.
CreationDate creationDateOf(const fs::path& path) {
  struct statx status {};
  EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME,
                    &status),
            0);
  const bool hasBirth = (status.stx_mask & STATX_BTIME) != 0;
  const statx_timestamp& stamp = hasBirth ? status.stx_btime : status.stx_mtime;
  return {Date(Seconds(static_cast<double>(stamp.tv_sec) + stamp.tv_nsec * 1e-9)), hasBirth};
}

// Sorting makes comparisons independent of the order in which directory iteration yields entries.
std::vector<std::string> namesOf(const std::vector<fs::path>& paths) {
  std::vector<std::string> names;
  for (const fs::path& path : paths) {
    names.push_back(path.filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AppFolderURL, UsesAnAbsoluteXdgDataHome) {
  TemporaryFolder data;
  ScopedEnvironment xdg("XDG_DATA_HOME", data.path().c_str());
  EXPECT_EQ(appFolderURL(), data.path() / "Velquin" / "Redacted");
  // Checked on the parent, so even a half-created tree would fail the test.
  EXPECT_FALSE(fs::exists(data.path() / "Velquin")) << "naming the folder creates nothing";
}

// Each of the three values is applied in turn over the same HOME: unset, empty and relative. Each
// must give the same `$HOME/.local/share` path.
TEST(AppFolderURL, FallsBackToHomeLocalShareWhenXdgDataHomeIsUnusable) {
  ScopedEnvironment home("HOME", "/home/someone");
  const fs::path expected = "/home/someone/.local/share/Velquin/Redacted";
  const char* unusable[] = {nullptr, "", "relative/data"};
  for (const char* value : unusable) {
    ScopedEnvironment xdg("XDG_DATA_HOME", value);
    EXPECT_EQ(appFolderURL(), expected) << (value ? value : "(unset)");
  }
}

// With XDG_DATA_HOME unset, even an unset, empty or relative HOME must still produce an absolute
// path ending in Velquin/Redacted.
TEST(AppFolderURL, EndsInVelquinRedactedBesideTheSampleFolder) {
  const char* homes[] = {nullptr, "", "/root", "relative-home"};
  ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
  for (const char* value : homes) {
    ScopedEnvironment home("HOME", value);
    const fs::path folder = appFolderURL();
    SCOPED_TRACE(folder.string());
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_EQ(folder.filename(), "Redacted");
    EXPECT_EQ(folder.parent_path().filename(), "Velquin");
    // States that the Sample folder is the sibling of Redacted under the same Velquin folder.
    EXPECT_EQ(folder.parent_path() / "Sample", folder.parent_path().parent_path() / "Velquin/Sample");
  }
}

// "Redacted2" shares the string prefix "Redacted", so a plain prefix comparison would wrongly
// count its files as inside. "outside" gives symbolic links a target beyond the folder.
class AppFolderCleanupInside : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = root_.path() / "Velquin" / "Redacted";
    fs::create_directories(folder_);
    fs::create_directories(root_.path() / "Velquin" / "Redacted2");
    fs::create_directories(folder_ / "sub");
    fs::create_directories(root_.path() / "outside");
    writeFile(folder_ / "copy.png");
    writeFile(root_.path() / "Velquin" / "Redacted2" / "copy.png");
    writeFile(root_.path() / "outside" / "target.txt");
  }

  TemporaryFolder root_;
  fs::path folder_;
};

TEST_F(AppFolderCleanupInside, IsInsideOnlyBelowTheFolder) {
  const fs::path velquin = root_.path() / "Velquin";
  fs::create_directory_symlink(folder_, root_.path() / "link-to-folder");
  fs::create_symlink(root_.path() / "outside" / "target.txt", folder_ / "escape.txt");
  struct Case {
    std::string file;
    bool inside;
  };
  // The folder itself, spelled with a trailing slash or "/.", is not inside it. A file need not
  // exist to count. ".." segments are resolved before comparing. A link inside the folder that
  // leads outside counts as outside.
  const Case cases[] = {
      {folder_.string(), false},
      {folder_.string() + "/", false},
      {(folder_ / ".").string(), false},
      {(folder_ / "copy.png").string(), true},
      {(folder_ / "not-yet-written.png").string(), true},
      {(folder_ / "sub" / "deeper" / "file.png").string(), true},
      {(velquin / "Redacted2" / "copy.png").string(), false},
      {(velquin / "Redacted2").string(), false},
      {(folder_ / "sub" / ".." / "copy.png").string(), true},
      {(velquin / "Redacted2" / ".." / "Redacted" / "copy.png").string(), true},
      {(folder_ / "..").string(), false},
      {(folder_ / ".." / "Redacted2" / "copy.png").string(), false},
      {(root_.path() / "link-to-folder" / "copy.png").string(), true},
      {(folder_ / "escape.txt").string(), false},
      {"/etc/passwd", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppFolderCleanup::isInside(c.file, folder_), c.inside) << c.file;
  }
  EXPECT_TRUE(AppFolderCleanup::isInside(folder_ / "copy.png", root_.path() / "link-to-folder"))
      << "a folder given through a symbolic link is resolved too";
  EXPECT_TRUE(AppFolderCleanup::isInside(folder_ / "copy.png", folder_.string() + "/"));
}

// The folder holds regular files (one hidden), a subfolder, a FIFO, and symbolic
// links to a file outside and to a folder, all with modification times 25 hours
// in the past. Where the file system records birth times, those are the creation
// dates instead (the moment of writing); either way `now_` is set 25 hours after
// old.pdf's creation date, and the test prints which date it used.
class AppFolderCleanupStale : public AppFolderCleanupInside {
 protected:
  // Every entry is dated 25 hours back, including `copy.png` and `sub` from the base fixture. The
  // link target outside is dated too, so following `link-out.txt` would also make it look stale.
  void SetUp() override {
    AppFolderCleanupInside::SetUp();
    const Date madeAt = currentDate() - Seconds(kTwentyFiveHours);
    writeFile(folder_ / "old.pdf");
    writeFile(folder_ / ".hidden-old.txt");
    ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    fs::create_symlink(root_.path() / "outside" / "target.txt", folder_ / "link-out.txt");
    fs::create_directory_symlink(root_.path() / "outside", folder_ / "link-dir");
    for (const char* name :
         {"old.pdf", ".hidden-old.txt", "copy.png", "sub", "pipe", "link-out.txt", "link-dir"}) {
      setTimes(folder_ / name, madeAt);
    }
    setTimes(root_.path() / "outside" / "target.txt", madeAt);

    // `now_` is derived from old.pdf's own creation date rather than the clock. With birth times,
    // creation is roughly the present and `now_` lies about 25 hours ahead. With modification
    // times, `now_` is about the present. The other files differ from old.pdf by moments, so no
    // case uses a limit of exactly 25 hours.
    const CreationDate creation = creationDateOf(folder_ / "old.pdf");
    usesBirthTime_ = creation.isBirthTime;
    now_ = creation.date + Seconds(kTwentyFiveHours);
    RecordProperty("creationDate", usesBirthTime_ ? "birth time" : "modification time");
    std::cout << "Creation dates on this file system come from the "
              << (usesBirthTime_ ? "birth time (statx STATX_BTIME)"
                                 : "modification time (no birth time recorded)")
              << "\n";
  }

  bool usesBirthTime_ = false;
  Date now_;
};

TEST_F(AppFolderCleanupStale, ListsRegularFilesAtLeastAsOldAsTheLimit) {
  struct Case {
    const char* name;
    double olderThan;
    std::vector<std::string> expected;
  };
  // Only regular files are listed, hidden ones included; the subfolder, FIFO and links never are.
  // The zero limit lists all three, so an age equal to or above the limit counts as stale.
  const Case cases[] = {
      {"one-day retention", kOneDay, {".hidden-old.txt", "copy.png", "old.pdf"}},
      {"one-week retention", kOneWeek, {}},
      {"26-hour limit", kTwentyFiveHours + 3600, {}},
      {"zero limit", 0, {".hidden-old.txt", "copy.png", "old.pdf"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namesOf(AppFolderCleanup::staleFiles(folder_, now_, c.olderThan)), c.expected)
        << c.name;
  }
}

TEST_F(AppFolderCleanupStale, NeverListsFilesDatedInTheFuture) {
  // Here every file is 60 s younger than zero. The second call passes a limit of minus a week,
  // which an age of -60 s would otherwise meet. An empty result therefore shows that future-dated
  // files are excluded whatever the limit.
  const Date beforeEverything = now_ - Seconds(kTwentyFiveHours + 60);
  EXPECT_TRUE(AppFolderCleanup::staleFiles(folder_, beforeEverything, 0).empty());
  EXPECT_TRUE(AppFolderCleanup::staleFiles(folder_, beforeEverything, -kOneWeek).empty());
}

TEST_F(AppFolderCleanupStale, ListsNothingForAMissingOrNonFolderPath) {
  // Covers both a path that does not exist and one that is a regular file rather than a folder.
  EXPECT_TRUE(AppFolderCleanup::staleFiles(root_.path() / "missing", now_, 0).empty());
  EXPECT_TRUE(AppFolderCleanup::staleFiles(folder_ / "old.pdf", now_, 0).empty());
}

TEST_F(AppFolderCleanupStale, LaunchRemovalDeletesOnlyOldRegularFilesAndNoLinkTarget) {
  // Pointing XDG_DATA_HOME at the fixture root makes the app folder the fixture's folder. The
  // ASSERT stops the test before any removal if it does not match.
  ScopedEnvironment xdg("XDG_DATA_HOME", root_.path().c_str());
  ASSERT_EQ(appFolderURL(), folder_);

  removeExpiredCopies(kOneWeek, now_);
  EXPECT_TRUE(fs::exists(folder_ / "old.pdf")) << "kept with a one-week retention";

  EXPECT_EQ(removeExpiredCopies(kOneDay, now_).removed, 3u);
  for (const char* removed : {"old.pdf", ".hidden-old.txt", "copy.png"}) {
    // `symlink_status` checks each entry itself, so a link whose target vanished still counts as
    // present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / removed))) << removed;
  }
  for (const char* kept : {"sub", "pipe", "link-out.txt", "link-dir"}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder_ / kept))) << kept;
  }
  EXPECT_TRUE(fs::is_regular_file(root_.path() / "outside" / "target.txt"));
  EXPECT_TRUE(fs::is_regular_file(root_.path() / "Velquin" / "Redacted2" / "copy.png"));
}

// The launch clean-up acts only in the real folder: with "Redacted" or "Velquin"
// a symbolic link to a folder elsewhere, the old files there stay and the link is
// named; a symbolic link to a folder inside the real "Redacted" is not entered.
TEST(AppFolderCleanupLaunch, NeverFollowsALinkedFolder) {
  TemporaryFolder data;
  ScopedEnvironment xdg("XDG_DATA_HOME", data.path().c_str());
  const fs::path velquin = data.path() / "Velquin";
  const fs::path redacted = velquin / "Redacted";
  const fs::path elsewhere = data.path() / "elsewhere";
  // Dating "now" a week ahead with a limit of zero makes every file old enough. Any survivor is
  // kept only by the link rules.
  const Date later = currentDate() + Seconds(kOneWeek);
  struct Case {
    const char* name;
    fs::path link;    // the symbolic link made
    fs::path target;  // the folder it leads to
    std::optional<fs::path> skipped;
  };
  // A link at Redacted or at Velquin is reported in `skippedLink`. A link found inside a real
  // Redacted is neither entered nor reported, hence nullopt.
  const Case cases[] = {
      {"Redacted links elsewhere", redacted, elsewhere / "Redacted", redacted},
      {"Velquin links elsewhere", velquin, elsewhere, velquin},
      {"a folder inside Redacted links elsewhere", redacted / "linked", elsewhere / "Redacted",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the tree from nothing, so a link left by the previous case cannot leak
    // into the next.
    fs::remove_all(velquin);
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere / "Redacted");
    writeFile(elsewhere / "Redacted" / "someone-else.pdf");
    fs::create_directories(c.link.parent_path());
    fs::create_directory_symlink(c.target, c.link);

    const ExpiredCopiesRemoval removal = removeExpiredCopies(0, later);
    EXPECT_EQ(removal.removed, 0u);
    EXPECT_EQ(removal.skippedLink, c.skipped);
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "Redacted" / "someone-else.pdf"));
    EXPECT_TRUE(fs::is_symlink(c.link));
  }
}

// A linked "Velquin" or "Redacted" is left alone: the program keeps its copies in
// a real folder beside the link, and cleans that one.
TEST(AppFolderURL, ALinkedFolderIsReplacedByARealOneBesideIt) {
  TemporaryFolder data;
  ScopedEnvironment xdg("XDG_DATA_HOME", data.path().c_str());
  const fs::path velquin = data.path() / "Velquin";
  const fs::path elsewhere = data.path() / "elsewhere";
  const Date later = currentDate() + Seconds(kOneWeek);
  struct Case {
    const char* name;
    fs::path link;
    fs::path target;
    fs::path folder;
  };
  // A linked Redacted gives a "Redacted-local" sibling. A linked Velquin gives
  // "Velquin-local/Redacted" beside it.
  const Case cases[] = {
      {"Redacted is a link", velquin / "Redacted", elsewhere / "Redacted", velquin / "Redacted-local"},
      {"Velquin is a link", velquin, elsewhere, data.path() / "Velquin-local" / "Redacted"},
  };
  // Before any link exists, nothing is reported as linked.
  EXPECT_EQ(linkedAppFolder(), std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(velquin);
    fs::remove_all(elsewhere);
    fs::remove_all(data.path() / "Velquin-local");
    fs::create_directories(elsewhere / "Redacted");
    writeFile(elsewhere / "Redacted" / "someone-else.pdf");
    fs::create_directories(c.link.parent_path());
    fs::create_directory_symlink(c.target, c.link);
    EXPECT_EQ(appFolderURL(), c.folder);
    EXPECT_EQ(linkedAppFolder(), c.link);
    fs::create_directories(c.folder);
    writeFile(c.folder / "old_r.pdf");

    const ExpiredCopiesRemoval removal = removeExpiredCopies(0, later);
    EXPECT_EQ(removal.removed, 1u);
    EXPECT_EQ(removal.skippedLink, c.link);
    EXPECT_FALSE(fs::exists(c.folder / "old_r.pdf"));
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "Redacted" / "someone-else.pdf"));
  }
}

// The folders the program used while a link stood are its own: their old copies
// go whether the link still stands or was taken away since, and a "-local" folder
// that is itself a link is not entered.
TEST(AppFolderCleanupLaunch, LocalFoldersAreCleanedWithOrWithoutTheirLink) {
  TemporaryFolder data;
  ScopedEnvironment xdg("XDG_DATA_HOME", data.path().c_str());
  const fs::path velquin = data.path() / "Velquin";
  const fs::path redactedLocal = velquin / "Redacted-local";
  const fs::path velquinLocal = data.path() / "Velquin-local" / "Redacted";
  const fs::path elsewhere = data.path() / "elsewhere";
  const Date later = currentDate() + Seconds(kOneWeek);
  enum class Link { redacted, velquin, none, localIsALink };
  struct Case {
    const char* name;
    Link link;
    std::size_t removed;
  };
  // Expected counts by case. A linked Redacted removes the copies in Velquin-local/Redacted and
  // Redacted-local, 2 in all. A linked Velquin reaches only Velquin-local/Redacted, 1. With no
  // link, those two plus the real Redacted give 3. When Redacted-local is a link, only
  // Velquin-local/Redacted and the real Redacted are cleaned, 2.
  const Case cases[] = {
      {"Redacted is a link", Link::redacted, 2},
      {"Velquin is a link", Link::velquin, 1},
      {"the link was taken away", Link::none, 3},
      {"Redacted-local is itself a link", Link::localIsALink, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three trees are wiped at the start of each case, so leftovers cannot skew the removal
    // count.
    for (const fs::path& gone : {velquin, data.path() / "Velquin-local", elsewhere}) fs::remove_all(gone);
    fs::create_directories(elsewhere / "Redacted");
    writeFile(elsewhere / "Redacted" / "someone-else.pdf");
    fs::create_directories(velquinLocal);
    writeFile(velquinLocal / "old_r.pdf");
    if (c.link == Link::velquin) {
      fs::create_directory_symlink(elsewhere, velquin);
    } else {
      fs::create_directories(velquin);
      if (c.link == Link::localIsALink) {
        fs::create_directory_symlink(elsewhere / "Redacted", redactedLocal);
      } else {
        fs::create_directories(redactedLocal);
        writeFile(redactedLocal / "old_r.pdf");
      }
      if (c.link == Link::redacted) {
        fs::create_directory_symlink(elsewhere / "Redacted", velquin / "Redacted");
      } else {
        fs::create_directories(velquin / "Redacted");
        writeFile(velquin / "Redacted" / "old_r.pdf");
      }
    }

    EXPECT_EQ(removeExpiredCopies(0, later).removed, c.removed);
    EXPECT_FALSE(fs::exists(velquinLocal / "old_r.pdf"));
    if (c.link == Link::none || c.link == Link::redacted) EXPECT_FALSE(fs::exists(redactedLocal / "old_r.pdf"));
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "Redacted" / "someone-else.pdf"));
  }
}

// No environment is set here, because `linkedFolder` is given its path directly. It returns the
// first path component that is a symbolic link, even when the part below it does not exist. A real
// or missing path gives nullopt.
TEST(AppFolderCleanupLaunch, LinkedFolderNamesTheFirstLinkOfTheAppFolders) {
  TemporaryFolder data;
  const fs::path velquin = data.path() / "Velquin";
  fs::create_directories(velquin / "Real");
  fs::create_directories(data.path() / "other");
  fs::create_directory_symlink(data.path() / "other", velquin / "Linked");
  fs::create_directory_symlink(data.path() / "other", data.path() / "VelquinLink");
  EXPECT_EQ(AppFolderCleanup::linkedFolder(velquin / "Real"), std::nullopt);
  EXPECT_EQ(AppFolderCleanup::linkedFolder(velquin / "Real/"), std::nullopt);
  EXPECT_EQ(AppFolderCleanup::linkedFolder(velquin / "Linked"), velquin / "Linked");
  EXPECT_EQ(AppFolderCleanup::linkedFolder(data.path() / "VelquinLink" / "Redacted"),
            data.path() / "VelquinLink");
  EXPECT_EQ(AppFolderCleanup::linkedFolder(velquin / "Missing"), std::nullopt);
}

// The app folder is never created here. Removal must neither throw nor create it, so the data
// folder stays empty.
TEST(AppFolderCleanupLaunch, RemovalWithoutAFolderDoesNothing) {
  TemporaryFolder data;
  ScopedEnvironment xdg("XDG_DATA_HOME", data.path().c_str());
  EXPECT_NO_THROW(removeExpiredCopies(0, currentDate()));
  EXPECT_FALSE(fs::exists(data.path() / "Velquin"));
  EXPECT_TRUE(fs::is_empty(data.path()));
}

}  // namespace
}  // namespace velquin
