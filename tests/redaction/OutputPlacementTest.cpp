// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/OutputPlacement.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <set>
#include <thread>

#include "OutputTestSupport.h"
#include "library/redaction/WorkFolder.h"

namespace velquin {
namespace {

using outputtest::Folder;
using outputtest::readText;
using outputtest::ScopedEnvironment;
using outputtest::writeText;
namespace fs = std::filesystem;

// Collects the plain names of a folder's direct entries in sorted order, so folder contents can be
// compared whatever order the listing returns.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// moveNumbered tries the given name first, then adds " 2", " 3" and so on before the extension, or
// at the end when there is no extension.
TEST(OutputMoveNumbered, TakesTheFirstFreeName) {
  Folder source = outputtest::ordinaryFolder();
  Folder target = outputtest::ordinaryFolder();
  writeText(target / "Invoice_r.pdf", "first");
  writeText(target / "Invoice_r 2.pdf", "second");
  writeText(target / "notes_r", "taken");
  // A dangling symlink still holds its name, so x_r.txt has to move to x_r 2.txt and the link must
  // survive.
  fs::create_symlink(target / "missing", target / "x_r.txt");

  struct Case {
    std::string file;
    std::string expected;
  };
  // fresh_r.csv clashes with nothing and keeps its name. notes_r shows that the number is appended
  // when there is no extension.
  for (const Case& c : {Case{"Invoice_r.pdf", "Invoice_r 3.pdf"}, Case{"notes_r", "notes_r 2"},
                        Case{"x_r.txt", "x_r 2.txt"}, Case{"fresh_r.csv", "fresh_r.csv"}}) {
    writeText(source / c.file, "copy of " + c.file);
    EXPECT_EQ(OutputPlacement::moveNumbered(source / c.file, target.path()), target / c.expected);
    EXPECT_EQ(readText(target / c.expected), "copy of " + c.file);
    // The source is gone after each call, so the file is moved, not copied.
    EXPECT_FALSE(fs::exists(source / c.file));
  }
  // Files that were already there keep their content; they are never overwritten.
  EXPECT_EQ(readText(target / "Invoice_r.pdf"), "first");
  EXPECT_EQ(readText(target / "Invoice_r 2.pdf"), "second");
  EXPECT_TRUE(fs::is_symlink(target / "x_r.txt"));
}

TEST(OutputMoveNumbered, MovesAcrossFileSystems) {
  Folder target = outputtest::ordinaryFolder();
  // otherFileSystem gives a folder on another device when one exists. A rename cannot cross
  // devices, so this case exercises the copy path and is skipped when no such folder exists.
  const std::optional<fs::path> other = outputtest::otherFileSystem(target.path());
  if (!other) {
    GTEST_SKIP() << "no second file system";
  }
  Folder source(*other);
  // 3 << 20 is 3 MiB, enough that the copy spans many writes.
  const std::string content(3 << 20, 'c');
  writeText(source / "big_r.bin", content);
  ::chmod((source / "big_r.bin").c_str(), 0640);
  writeText(target / "big_r.bin", "someone else's");
  const fs::path moved = OutputPlacement::moveNumbered(source / "big_r.bin", target.path());
  // The existing big_r.bin is left alone, so the copy across devices also takes a numbered name.
  EXPECT_EQ(moved, target / "big_r 2.bin");
  EXPECT_EQ(readText(moved), content);
  EXPECT_FALSE(fs::exists(source / "big_r.bin"));
  EXPECT_EQ(readText(target / "big_r.bin"), "someone else's");
  EXPECT_EQ(fs::status(moved).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(OutputMoveNumbered, ConcurrentWritersNeverShareAName) {
  Folder sources = outputtest::ordinaryFolder();
  // The run repeats with sources on another file system when one is available, so concurrent
  // naming is checked on both the rename path and the copy path.
  std::vector<std::pair<const char*, fs::path>> sourceParents{{"same file system", sources.path()}};
  std::optional<Folder> otherSources;
  if (const auto other = outputtest::otherFileSystem(sources.path())) {
    otherSources.emplace(*other);
    sourceParents.emplace_back("across file systems", otherSources->path());
  }
  constexpr int kThreads = 8;
  constexpr int kFilesPerThread = 50;
  for (const auto& [label, parent] : sourceParents) {
    SCOPED_TRACE(label);
    Folder target = outputtest::ordinaryFolder();
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
      // Each thread writes x_r.txt in its own folder and moves it, so the eight threads only clash
      // on names in the shared target.
      threads.emplace_back([&, t, parent = parent] {
        const fs::path own = parent / ("thread-" + std::to_string(t));
        fs::create_directories(own);
        for (int i = 0; i < kFilesPerThread; ++i) {
          writeText(own / "x_r.txt", "thread " + std::to_string(t) + " file " + std::to_string(i));
          try {
            OutputPlacement::moveNumbered(own / "x_r.txt", target.path());
          } catch (const FileError&) {
            // A FileError is counted rather than let out, because an exception leaving a
            // std::thread function ends the process.
            ++failures;
          }
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    std::set<std::string> contents;
    // Each file's content is unique, so the size of this set shows whether one move overwrote
    // another.
    for (const std::string& name : namesIn(target.path())) {
      contents.insert(readText(target / name));
    }
    // 8 threads times 50 files gives 400 files. With the bare name first and then numbers 2 to 400
    // and no gaps, x_r 400.txt must exist.
    EXPECT_EQ(namesIn(target.path()).size(), std::size_t{kThreads * kFilesPerThread});
    EXPECT_EQ(contents.size(), std::size_t{kThreads * kFilesPerThread});
    EXPECT_TRUE(namesIn(target.path()).contains("x_r 400.txt"));
  }
}

// The copy across file systems is made to fail part-way, to check that only the half-written file
// is removed.
TEST(OutputMoveNumbered, FailedCopyRemovesOnlyItsOwnFile) {
  Folder target = outputtest::ordinaryFolder();
  const std::optional<fs::path> other = outputtest::otherFileSystem(target.path());
  if (!other) {
    GTEST_SKIP() << "no second file system";
  }
  Folder source(*other);
  // 1 << 20 is 1 MiB, more than the child's 64 KiB file-size limit set below, so copying it must
  // fail.
  writeText(source / "x_r.txt", std::string(1 << 20, 'n'));
  writeText(target / "x_r.txt", "first writer");
  const std::string secondWriter(200000, 's');
  // At 200000 bytes, x_r 2.txt is already over the limit. Checking it afterwards shows that the
  // failed copy did not touch a file it did not write.
  writeText(target / "x_r 2.txt", secondWriter);

  // The file-size limit is set in a forked child so the test process keeps no limit. _exit ends
  // the child without running test teardown.
  const pid_t child = ::fork();
  if (child == 0) {
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of killing the
    // child.
    std::signal(SIGXFSZ, SIG_IGN);
    // 64 << 10 is 64 KiB, used as both the soft and the hard limit.
    const rlimit limit{64 << 10, 64 << 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The child exits 0 when the error is EFBIG with fileWriteUnknown and names x_r 3.txt. It
    // exits 2 for any other FileError, and 1 when nothing was thrown.
    try {
      OutputPlacement::moveNumbered(source / "x_r.txt", target.path());
    } catch (const FileError& error) {
      ::_exit(error.errorNumber() == EFBIG &&
                      error.errorCase() == FileError::Case::fileWriteUnknown &&
                      error.path() == target / "x_r 3.txt"
                  ? 0
                  : 2);
    }
    ::_exit(1);
  }
  // If the child died from a signal, WIFEXITED is false and the test stops here.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The partial x_r 3.txt is deleted, the other writers' files keep their content, and the source
  // is still in place.
  EXPECT_FALSE(fs::exists(target / "x_r 3.txt"));
  EXPECT_EQ(readText(target / "x_r 2.txt"), secondWriter);
  EXPECT_EQ(readText(target / "x_r.txt"), "first writer");
  EXPECT_TRUE(fs::exists(source / "x_r.txt")) << "the source stays when the copy fails";
}

// Fills the bare name and every numbered name from 2 up to kMaxNumberedNames, so no free name is
// left.
TEST(OutputMoveNumbered, GivesUpAfterAllNumberedNames) {
  Folder source = outputtest::ordinaryFolder();
  Folder target = outputtest::ordinaryFolder();
  writeText(target / "f_r.txt", "");
  for (int n = 2; n <= OutputPlacement::kMaxNumberedNames; ++n) {
    writeText(target / ("f_r " + std::to_string(n) + ".txt"), "");
  }
  writeText(source / "f_r.txt", "copy");
  try {
    OutputPlacement::moveNumbered(source / "f_r.txt", target.path());
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    // Running out of names is reported as fileWriteFileExists with EEXIST, and the source file
    // stays as it was.
    EXPECT_EQ(error.errorCase(), FileError::Case::fileWriteFileExists);
    EXPECT_EQ(error.errorNumber(), EEXIST);
  }
  EXPECT_EQ(readText(source / "f_r.txt"), "copy");
}

// A missing target folder gives ENOENT, and a regular file in place of the folder gives ENOTDIR.
// Both are reported as fileWriteUnknown, with a description that names the file being moved.
TEST(OutputMoveNumbered, OtherFailuresThrow) {
  Folder source = outputtest::ordinaryFolder();
  writeText(source / "a_r.txt", "copy");
  writeText(source / "not-a-folder", "");
  struct Case {
    const char* label;
    fs::path folder;
    int errorNumber;
  };
  for (const Case& c : {Case{"missing folder", source / "gone", ENOENT},
                        Case{"file as folder", source / "not-a-folder", ENOTDIR}}) {
    try {
      OutputPlacement::moveNumbered(source / "a_r.txt", c.folder);
      ADD_FAILURE() << c.label;
    } catch (const FileError& error) {
      EXPECT_EQ(error.errorNumber(), c.errorNumber) << c.label;
      EXPECT_EQ(error.errorCase(), FileError::Case::fileWriteUnknown) << c.label;
      EXPECT_NE(error.description().find("a_r.txt"), std::string::npos) << error.description();
    }
  }
  EXPECT_EQ(readText(source / "a_r.txt"), "copy");
}

// Each test gets a fresh folder tree, with TMPDIR and HOME pointed inside it and restored when the
// fixture ends. Members are initialised in declaration order, so tree_ exists before temporary_
// and both variables are built from it.
class OutputPlace : public ::testing::Test {
 protected:
  Folder tree_ = outputtest::ordinaryFolder();
  Folder temporary_{tree_ / "tmp"};
  ScopedEnvironment tmpdir_{"TMPDIR", temporary_.path().string()};
  ScopedEnvironment home_{"HOME", (tree_ / "home").string()};

  // A finished copy inside a fresh work folder.
  fs::path copyInWorkFolder(const fs::path& workFolder, const std::string& name) {
    // The work folder is created first, since the finished copy is written inside it.
    WorkFolder::create(workFolder);
    writeText(workFolder / name, "redacted");
    return workFolder / name;
  }
};

TEST_F(OutputPlace, DestinationOrFallback) {
  const fs::path downloads = tree_ / "home" / "Downloads";
  const fs::path chosen = tree_ / "chosen";
  const fs::path deleted = tree_ / "deleted";
  fs::create_directories(downloads);
  fs::create_directories(chosen);
  writeText(tree_ / "a-file", "");
  // The fallback folder is not created here; the first fallback case shows that placeCopy creates
  // it as needed.
  const fs::path fallback = tree_ / "data" / "Velquin" / "Redacted";

  struct Case {
    const char* label;
    OutputDestination destination;
    fs::path original;
    fs::path expected;
    bool inFallback;
  };
  // All fallback cases share one folder, so each takes the next free number: the second fallback
  // is Invoice_r 2.pdf and the fourth is Invoice_r 4.pdf.
  std::vector<Case> cases{
      {"beside the original", OutputDestination::nextToOriginal(), downloads / "Invoice.pdf",
       downloads / "Invoice_r.pdf", false},
      {"chosen folder", OutputDestination::folder(chosen), downloads / "Invoice.pdf",
       chosen / "Invoice_r.pdf", false},
      {"original in /tmp", OutputDestination::nextToOriginal(), "/tmp/Invoice.pdf",
       fallback / "Invoice_r.pdf", true},
      {"original in the temporary folder", OutputDestination::nextToOriginal(),
       temporary_ / "Invoice.pdf", fallback / "Invoice_r 2.pdf", true},
      {"deleted chosen folder", OutputDestination::folder(deleted), downloads / "Invoice.pdf",
       fallback / "Invoice_r 3.pdf", true},
      {"a file as chosen folder", OutputDestination::folder(tree_ / "a-file"),
       downloads / "Invoice.pdf", fallback / "Invoice_r 4.pdf", true},
  };
  const fs::path home = tree_ / "home";
  const fs::path runtime = tree_ / "run";
  fs::create_directories(runtime);
  ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime.string());
  // With XDG_CACHE_HOME unset, home/.cache counts as the cache folder, so the mail copy under it
  // is transient.
  ScopedEnvironment noCacheVariable("XDG_CACHE_HOME", std::nullopt);
  // The numbering of the transient originals carries on after the four earlier fallback cases,
  // starting at 5.
  int fallbackCount = 4;
  for (const fs::path& original :
       {fs::path("/var/tmp/Invoice.pdf"), fs::path("/dev/shm/Invoice.pdf"),
        runtime / "doc" / "1a2b" / "Invoice.pdf", home / ".cache" / "mail" / "Invoice.pdf",
        home / ".var" / "app" / "org.mail" / "Invoice.pdf", home / "snap" / "mail" / "Invoice.pdf"}) {
    cases.push_back({"transient folder", OutputDestination::nextToOriginal(), original,
                     fallback / ("Invoice_r " + std::to_string(++fallbackCount) + ".pdf"), true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.original.string());
    // Each case has its own work folder, removed right after placement, so the TMPDIR check at the
    // end would catch any folder left behind.
    const fs::path work = WorkFolder::newPath();
    const fs::path copy = copyInWorkFolder(work, "Invoice_r.pdf");
    const OutputPlacement::PlacedCopy placed =
        OutputPlacement::placeCopy(copy, c.destination, c.original, fallback);
    WorkFolder::remove(work);
    EXPECT_EQ(placed.url, c.expected);
    EXPECT_EQ(placed.savedInFallback, c.inFallback);
    EXPECT_EQ(readText(placed.url), "redacted");
  }
  // The deleted chosen folder must not be recreated by placement.
  EXPECT_FALSE(fs::exists(deleted)) << "a destination folder is never created";
  // TMPDIR ends up empty, so both the copies and their work folders have left it.
  EXPECT_TRUE(namesIn(temporary_.path()).empty());
}

TEST_F(OutputPlace, UnusableFallbackThrowsAndLeavesNothing) {
  // A regular file at data blocks creation of the fallback path. placeCopy must throw FileError
  // with Case::other and leave that file's content untouched.
  writeText(tree_ / "data", "a regular file where a folder should be");
  const fs::path work = WorkFolder::newPath();
  const fs::path copy = copyInWorkFolder(work, "Invoice_r.pdf");
  try {
    OutputPlacement::placeCopy(copy, OutputDestination::nextToOriginal(), "/tmp/Invoice.pdf",
                               tree_ / "data" / "Velquin" / "Redacted");
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.errorCase(), FileError::Case::other);
  }
  WorkFolder::remove(work);
  EXPECT_TRUE(namesIn(temporary_.path()).empty());
  EXPECT_EQ(readText(tree_ / "data"), "a regular file where a folder should be");
}

// The user chose the folder: when it cannot take the copy, its error is the
// reason kept with the copy in the fallback folder, and the error raised when the
// fallback fails too.
TEST_F(OutputPlace, TheChosenFoldersFailureIsTheReasonGiven) {
  const fs::path chosen = tree_ / "chosen";
  writeText(chosen, "a regular file chosen as the folder");
  const fs::path original = tree_ / "Invoice.pdf";
  const fs::path fallback = tree_ / "data" / "Velquin" / "Redacted";
  // Each call uses a new work folder, and Removal deletes it on leaving scope even when placeCopy
  // throws.
  const auto place = [&](const OutputDestination& destination, const fs::path& from) {
    const fs::path work = WorkFolder::newPath();
    struct Removal {
      fs::path work;
      ~Removal() { WorkFolder::remove(work); }
    } removal{work};
    return OutputPlacement::placeCopy(copyInWorkFolder(work, "Invoice_r.pdf"), destination, from, fallback);
  };

  const OutputPlacement::PlacedCopy placed = place(OutputDestination::folder(chosen), original);
  EXPECT_EQ(placed.url, fallback / "Invoice_r.pdf");
  EXPECT_TRUE(placed.savedInFallback);
  // The reason names the chosen path and carries the system message "Not a directory".
  EXPECT_NE(placed.fallbackReason.find(chosen.string()), std::string::npos) << placed.fallbackReason;
  EXPECT_NE(placed.fallbackReason.find("Not a directory"), std::string::npos) << placed.fallbackReason;

  // An original in /tmp falls back with an empty reason: only a failed chosen folder supplies one.
  const OutputPlacement::PlacedCopy transient = place(OutputDestination::nextToOriginal(), "/tmp/Invoice.pdf");
  EXPECT_TRUE(transient.savedInFallback);
  EXPECT_EQ(transient.fallbackReason, "");

  // Replacing data with a file makes the fallback fail as well, and the thrown error's message
  // must still name the chosen folder.
  fs::remove_all(tree_ / "data");
  writeText(tree_ / "data", "a regular file where a folder should be");
  try {
    place(OutputDestination::folder(chosen), original);
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find(chosen.string()), std::string::npos) << error.what();
  }
  EXPECT_TRUE(namesIn(temporary_.path()).empty());
}

// A fallback folder that is a symbolic link, or lies in one, leads to files that
// are not the program's: no copy goes there and nothing there is touched.
TEST_F(OutputPlace, ALinkedFallbackFolderIsNeverUsed) {
  const fs::path elsewhere = tree_ / "elsewhere";
  const fs::path velquin = tree_ / "data" / "Velquin";
  struct Case {
    const char* label;
    fs::path link;
    fs::path target;
  };
  // In the first case the last folder is a link; in the second a parent folder is. Both links lead
  // to elsewhere/Redacted.
  const Case cases[] = {{"Redacted is a link", velquin / "Redacted", elsewhere / "Redacted"},
                        {"Velquin is a link", velquin, elsewhere}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(tree_ / "data");
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere / "Redacted");
    fs::create_directories(c.link.parent_path());
    fs::create_directory_symlink(c.target, c.link);
    const fs::path work = WorkFolder::newPath();
    try {
      OutputPlacement::placeCopy(copyInWorkFolder(work, "Invoice_r.pdf"), OutputDestination::nextToOriginal(),
                                 "/tmp/Invoice.pdf", velquin / "Redacted");
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      // The error names the link itself, and elsewhere/Redacted must stay empty.
      EXPECT_EQ(error.path(), c.link) << error.what();
    }
    WorkFolder::remove(work);
    EXPECT_TRUE(fs::is_empty(elsewhere / "Redacted"));
  }
}

TEST_F(OutputPlace, WorkFolderIsPrivateAndNeverReused) {
  const fs::path work = WorkFolder::newPath();
  // newPath gives a name directly under TMPDIR, made of "Velquin-" and 36 more characters, and a
  // different name on each call.
  EXPECT_EQ(work.parent_path(), temporary_.path());
  const std::string name = work.filename().string();
  EXPECT_TRUE(name.starts_with("Velquin-"));
  EXPECT_EQ(name.size(), std::string("Velquin-").size() + 36);
  EXPECT_NE(WorkFolder::newPath(), work);

  // With the umask at 0, the owner-only mode seen afterwards comes from create itself.
  const mode_t oldMask = ::umask(0);
  WorkFolder::create(work);
  ::umask(oldMask);
  EXPECT_EQ(fs::status(work).permissions(), fs::perms::owner_all);
  // Creating a folder that already exists throws, so a work folder is never reused.
  EXPECT_THROW(WorkFolder::create(work), FileError);
  writeText(work / "inside", "x");
  // remove deletes the folder together with its contents. A second call on the missing folder does
  // not throw.
  WorkFolder::remove(work);
  EXPECT_FALSE(fs::exists(work));
  WorkFolder::remove(work);  // a second removal is ignored

  // A symbolic link planted at the name is refused, and nothing goes through it.
  Folder elsewhere = outputtest::ordinaryFolder();
  const fs::path planted = WorkFolder::newPath();
  // A symlink already at the new name makes create fail with EEXIST, rather than using the folder
  // it points to.
  fs::create_symlink(elsewhere.path(), planted);
  try {
    WorkFolder::create(planted);
    ADD_FAILURE() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.errorNumber(), EEXIST);
  }
  const fs::path danglingPlanted = WorkFolder::newPath();
  // A dangling link must not lead create to make the link's target.
  fs::create_symlink(elsewhere / "not-yet", danglingPlanted);
  EXPECT_THROW(WorkFolder::create(danglingPlanted), FileError);
  EXPECT_FALSE(fs::exists(elsewhere / "not-yet"));
  EXPECT_TRUE(namesIn(elsewhere.path()).empty());
  // Removing the planted name removes only the link, and the folder it points to survives.
  WorkFolder::remove(planted);
  EXPECT_TRUE(fs::is_directory(elsewhere.path())) << "removal does not follow the link";
}

}  // namespace
}  // namespace velquin
