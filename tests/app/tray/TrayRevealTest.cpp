// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileRevealer.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/tray/Tray.h"
#include "tests/app/support/FakeDBusService.h"
#include "tests/app/support/FakeXdgOpen.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/support/ScriptedThumbnailGenerator.h"
#include "tests/app/support/TrayTestSupport.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

// The bus name the fake file manager takes; the second test registers no service, so the revealer
// falls back to opening the folder.
const QString fileManager = "org.freedesktop.FileManager1";

// revealLatest through the real revealer on a private session bus.
class TrayReveal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The private session bus is started before the GUI application is ensured, once per suite.
    test::PrivateSessionBus::instance();
    test::ensureGuiApplication();
  }

  // Creates the entry's folder under the temporary root but not the copy itself; revealing works
  // from the entry's path alone.
  TrayEntry entry(const std::string& folder, const std::string& name) {
    const fs::path root = root_.path().toStdString();
    fs::create_directories(root / folder);
    return test::trayEntry(root / "original.png", root / folder / name, scheduler_.wallNow());
  }

  void add(const TrayEntry& made) { test::addAndWait(tray_, made); }

  QTemporaryDir root_;
  VirtualScheduler scheduler_;
  test::ScriptedThumbnailGenerator generator_;
  RecordingClipboardWriter clipboard_;
  // The revealer is the real desktop one, while the clipboard only records writes.
  DesktopFileRevealer revealer_;
  Tray tray_{TrayServices{scheduler_, generator_, clipboard_, revealer_, "/nowhere"}};
};

TEST_F(TrayReveal, FileManagerIsAskedToShowTheNewestCopy) {
  test::FakeDBusService service(fileManager, "/org/freedesktop/FileManager1");
  // The fake holds its replies, so the call arriving while the reply is still held (heldCount 1)
  // shows that revealLatest does not block on the answer.
  service.holdReplies(true);
  const TrayEntry older = entry("a folder", "older_r.png");
  const TrayEntry newest = entry("a folder", "newest #1_r.png");
  add(older);
  add(newest);
  // The older entry is selected, so revealing the newest shows that the selection is ignored.
  tray_.select(older.id);
  tray_.revealLatest();
  ASSERT_TRUE(test::runEventsUntil([&] { return service.calls().size() == 1; }));
  EXPECT_EQ(service.heldCount(), 1u) << "revealLatest waited for the reply";
  const QString uri =
      QUrl::fromLocalFile(QString::fromStdString(newest.redacted.string())).toString(QUrl::FullyEncoded);
  // Spaces become %20 and '#' becomes %23; the call's first argument must be a list of exactly
  // this one URI.
  EXPECT_TRUE(uri.endsWith("/a%20folder/newest%20%231_r.png")) << uri.toStdString();
  EXPECT_EQ(service.calls()[0].arguments()[0].toStringList(), QStringList{uri});
}

TEST_F(TrayReveal, WithoutAFileManagerTheNewestCopysFolderOpens) {
  test::FakeXdgOpen xdgOpen;
  // Revealing with an empty tray opens nothing, so the first path counted below comes from the
  // later call.
  tray_.revealLatest();
  const TrayEntry first = entry("first", "one_r.png");
  const TrayEntry second = entry("second", "two_r.png");
  add(first);
  tray_.revealLatest();
  // Waiting between the two reveals keeps the order of opened folders fixed: first's folder, then
  // second's.
  ASSERT_TRUE(test::runEventsUntil([&] { return xdgOpen.openedPaths().size() == 1; }));
  add(second);
  tray_.revealLatest();
  ASSERT_TRUE(test::runEventsUntil([&] { return xdgOpen.openedPaths().size() == 2; }));
  EXPECT_EQ(xdgOpen.openedPaths(),
            (QStringList{QString::fromStdString(first.redacted.parent_path().string()),
                         QString::fromStdString(second.redacted.parent_path().string())}));
}

}  // namespace
}  // namespace velquin
