// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/FolderAccess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <unistd.h>

#include "tests/app/core/support/CoreTestSupport.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnvironment;

// Run as a child under another user: lists the folder named in the environment and
// prints the answer.
TEST(FolderAccessChild, ListsTheFolderNamedInTheEnvironment) {
  // Without this variable the test skips, so it does nothing in a normal run; the parent sets it
  // when it relaunches this binary.
  const char* folder = std::getenv("VELQUIN_LIST_AS_CHILD");
  if (folder == nullptr) GTEST_SKIP() << "runs only as a child";
  // Prints the line the parent searches for: listed=1 only when listFolder answers listed,
  // listed=0 otherwise.
  std::printf("listed=%d\n", listFolder(folder) == FolderAnswer::listed ? 1 : 0);
}

// Each test gets a temporary HOME with a user-dirs file naming Desk, Docs and Down, so folder
// lookups resolve inside the temporary folder.
class FolderAccessTest : public ::testing::Test {
 protected:
  // dir_ is declared before home_, config_ and store_, so it is built first and its path exists
  // when they are initialised from it.
  FolderAccessTest()
      : home_("HOME", dir_.path().toLocal8Bit().constData()),
        config_("XDG_CONFIG_HOME", (root() / "config").c_str()),
        store_(root() / "settings.json") {
    test::ensureCoreApplication();
    fs::create_directories(root() / "config");
    // $HOME is written literally; the expected paths in the location test show it is expanded
    // against the HOME set above.
    std::ofstream(root() / "config" / "user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
           "XDG_DOWNLOAD_DIR=\"$HOME/Down\"\n";
    for (const char* name : {"Desk", "Docs", "Down"}) fs::create_directories(root() / name);
  }

  fs::path root() const { return dir_.path().toStdString(); }

  // Runs one request to completion on this thread: the callback must not fire inside request(),
  // then the pool's jobs are finished and posted events are sent, which is where the answer
  // arrives; an empty optional means no answer came.
  std::optional<FolderAnswer> ask(FolderAccess& access, Folder folder) {
    std::optional<FolderAnswer> answer;
    access.request(folder, [&](FolderAnswer found) { answer = found; });
    EXPECT_FALSE(answer.has_value()) << "answered inside request()";
    test::finishWorkerJobs(pool_);
    QCoreApplication::sendPostedEvents();
    return answer;
  }

  QTemporaryDir dir_;
  ScopedEnvironment home_;
  ScopedEnvironment config_;
  SettingsStore store_;
  QThreadPool pool_;
};

TEST_F(FolderAccessTest, LocationsAreTheXdgUserDirectories) {
  EXPECT_EQ(standardLocation(Folder::desktop), root() / "Desk");
  EXPECT_EQ(standardLocation(Folder::documents), root() / "Docs");
  EXPECT_EQ(standardLocation(Folder::downloads), root() / "Down");
  // The store key is folderAsked. followed by the folder's raw name.
  EXPECT_EQ(folderAskedKey(Folder::downloads), "folderAsked.downloads");
}

// Desk is removed to give missing, Docs is replaced by a plain file to give unreadable, and Down
// gets 300 entries to give listed.
TEST_F(FolderAccessTest, AnswersByWhatTheFolderIs) {
  fs::remove(root() / "Desk");
  fs::remove(root() / "Docs");
  std::ofstream(root() / "Docs") << "a file, not a folder";
  for (int i = 0; i < 300; ++i) std::ofstream(root() / "Down" / ("f" + std::to_string(i)));
  FolderAccess access(store_, pool_);
  EXPECT_EQ(ask(access, Folder::desktop), FolderAnswer::missing);
  EXPECT_EQ(ask(access, Folder::documents), FolderAnswer::unreadable);
  EXPECT_EQ(ask(access, Folder::downloads), FolderAnswer::listed);
  // The asked flag is set for each of the three folders, including the missing and unreadable
  // ones.
  for (Folder folder : allFolders) EXPECT_TRUE(access.wasAsked(folder)) << rawValue(folder).toStdString();
}

// The injected lister reads the store while it runs, so a true value proves the flag is saved
// before listing starts.
TEST_F(FolderAccessTest, FlagIsWrittenBeforeTheListing) {
  std::optional<bool> flagWhileListing;
  FolderAccess access(store_, pool_, [&](const fs::path&) {
    flagWhileListing = store_.boolean("folderAsked.documents");
    return FolderAnswer::listed;
  });
  EXPECT_EQ(ask(access, Folder::documents), FolderAnswer::listed);
  EXPECT_EQ(flagWhileListing, true);
}

// A locator that returns no path gives missing at once: the lister is never called and no flag is
// written.
TEST_F(FolderAccessTest, NoLocationAnswersMissingWithoutFlagOrListing) {
  bool listed = false;
  FolderAccess access(
      store_, pool_,
      [&](const fs::path&) {
        listed = true;
        return FolderAnswer::listed;
      },
      [](Folder) { return std::optional<fs::path>(); });
  EXPECT_EQ(ask(access, Folder::desktop), FolderAnswer::missing);
  EXPECT_FALSE(listed);
  EXPECT_FALSE(store_.contains("folderAsked.desktop"));
}

// Docs gets no permission bits; root ignores those bits, so under root the check runs in a child
// process as another user.
TEST_F(FolderAccessTest, UnreadableFolderIsRefused) {
  // Opens the temporary root to 0755 so a different user can reach Docs and Down beneath it.
  fs::permissions(root(), fs::perms(0755));
  fs::permissions(root() / "Docs", fs::perms::none);
  // A non-root run is refused by the missing bits, so listFolder can be checked directly.
  if (::geteuid() != 0) {
    EXPECT_EQ(listFolder(root() / "Docs"), FolderAnswer::unreadable);
    EXPECT_EQ(listFolder(root() / "Down"), FolderAnswer::listed);
    return;
  }
  // Root lists any folder: the listing runs as an unprivileged user instead.
  const auto listAsNobody = [&](const fs::path& folder) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELQUIN_LIST_AS_CHILD", QString::fromStdString(folder.string()));
    child.setProcessEnvironment(environment);
    // setpriv switches the real and effective uid and gid to 65534 with no supplementary groups,
    // then reruns this binary filtered to the child test.
    child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                            QCoreApplication::applicationFilePath(),
                            "--gtest_filter=FolderAccessChild.*"});
    // Waits up to 60 seconds for the child to finish.
    EXPECT_TRUE(child.waitForFinished(60000));
    return QString::fromLocal8Bit(child.readAllStandardOutput());
  };
  // The test program itself must be reachable by the child.
  EXPECT_TRUE(listAsNobody(root() / "Down").contains("listed=1"));
  // Docs has no permissions at all, so the unprivileged child must print listed=0.
  EXPECT_TRUE(listAsNobody(root() / "Docs").contains("listed=0"));
}

}  // namespace
}  // namespace velquin
