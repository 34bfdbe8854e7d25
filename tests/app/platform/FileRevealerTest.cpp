// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/platform/FileRevealer.h"
#include "tests/app/support/FakeDBusService.h"
#include "tests/app/support/FakeXdgOpen.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

class PlatformReveal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The suite's private session bus is obtained before the application and before any revealer,
    // so later bus use in this process goes to it.
    test::PrivateSessionBus::instance();
    test::ensureGuiApplication();
  }
};

const QString fileManager = "org.freedesktop.FileManager1";
const QString fileManagerPath = "/org/freedesktop/FileManager1";

TEST_F(PlatformReveal, ShowItemsCarriesEncodedUrisAndRevealReturnsBeforeTheReply) {
  test::FakeDBusService service(fileManager, fileManagerPath);
  // Replies are held so the test can see the call arrive while its reply is still outstanding.
  // That shows reveal returned without waiting for the file manager.
  service.holdReplies(true);
  test::FakeXdgOpen xdgOpen;
  DesktopFileRevealer revealer;
  revealer.reveal({"/tmp/a b/one_r.png", "/tmp/c/ä.pdf"});
  // runEventsUntil runs the event loop until the condition holds; a false result fails the test
  // here.
  ASSERT_TRUE(test::runEventsUntil([&] { return service.calls().size() == 1; }));
  EXPECT_EQ(service.heldCount(), 1u);
  const QDBusMessage& call = service.calls().front();
  EXPECT_EQ(call.interface(), fileManager);
  EXPECT_EQ(call.member(), "ShowItems");
  // ShowItems takes a string array of URIs and then one string, which the revealer sends empty.
  EXPECT_EQ(call.signature(), "ass");
  ASSERT_EQ(call.arguments().size(), 2);
  // Each URI is percent-encoded: the space becomes %20 and the letter its UTF-8 bytes.
  EXPECT_EQ(call.arguments()[0].toStringList(),
            (QStringList{"file:///tmp/a%20b/one_r.png", "file:///tmp/c/%C3%A4.pdf"}));
  EXPECT_EQ(call.arguments()[1].toString(), "");
}

// A name that is not UTF-8 is shown under its own bytes; without a file manager
// its folder, whose path is not valid text either, goes to xdg-open as a URL.
TEST_F(PlatformReveal, NamesThatAreNotUtf8GoByTheirBytes) {
  test::FakeXdgOpen xdgOpen;
  DesktopFileRevealer revealer;
  {
    // The file manager exists only inside this block. After it is destroyed, the second reveal's
    // call fails and the revealer falls back to xdg-open.
    test::FakeDBusService service(fileManager, fileManagerPath);
    revealer.reveal({"/tmp/caf\xe9/men\xfa_r.txt"});
    ASSERT_TRUE(test::runEventsUntil([&] { return service.calls().size() == 1; }));
    EXPECT_EQ(service.calls().front().arguments()[0].toStringList(), QStringList{"file:///tmp/caf%E9/men%FA_r.txt"});
  }
  revealer.reveal({"/tmp/caf\xe9/men\xfa_r.txt"});
  ASSERT_TRUE(test::runEventsUntil([&] { return !xdgOpen.openedPaths().isEmpty(); }));
  // The folder is passed as a file URL because its bytes are not valid UTF-8. Folders with valid
  // names, as in the tests below, are passed as plain paths.
  EXPECT_EQ(xdgOpen.openedPaths(), QStringList{"file:///tmp/caf%E9"});
}

TEST_F(PlatformReveal, SuccessfulReplyOpensNoFolder) {
  test::FakeXdgOpen xdgOpen;
  DesktopFileRevealer revealer;
  {
    test::FakeDBusService service(fileManager, fileManagerPath);
    // This reveal succeeds; the service then disappears, so the next reveal fails and opens its
    // folder.
    revealer.reveal({"/tmp/shown/one_r.png"});
    ASSERT_TRUE(test::runEventsUntil([&] { return service.calls().size() == 1; }));
  }
  // Replies arrive in order: the marker's failure comes after the success above.
  revealer.reveal({"/tmp/marker/x.png"});
  ASSERT_TRUE(test::runEventsUntil([&] { return !xdgOpen.openedPaths().isEmpty(); }));
  // Only the marker's folder appears, so the earlier successful reply opened nothing.
  EXPECT_EQ(xdgOpen.openedPaths(), QStringList{"/tmp/marker"});
}

TEST_F(PlatformReveal, WithoutAFileManagerEachParentFolderOpensOnce) {
  test::FakeXdgOpen xdgOpen;
  DesktopFileRevealer revealer;
  // Two of the three files share /tmp/first, so exactly two folders should open.
  revealer.reveal({"/tmp/first/a_r.png", "/tmp/second/b_r.png", "/tmp/first/c_r.png"});
  ASSERT_TRUE(test::runEventsUntil([&] { return xdgOpen.openedPaths().size() >= 2; }));
  // A later reveal's folder comes third: nothing else was opened before it.
  revealer.reveal({"/tmp/third/d_r.png"});
  ASSERT_TRUE(test::runEventsUntil([&] { return xdgOpen.openedPaths().size() >= 3; }));
  QStringList opened = xdgOpen.openedPaths();
  // The third folder must come last. The first two may open in either order, so they are sorted
  // before comparing.
  EXPECT_EQ(opened.takeLast(), "/tmp/third");
  opened.sort();
  EXPECT_EQ(opened, (QStringList{"/tmp/first", "/tmp/second"}));
}

TEST_F(PlatformReveal, EmptyListCallsNothing) {
  test::FakeDBusService service(fileManager, fileManagerPath);
  test::FakeXdgOpen xdgOpen;
  DesktopFileRevealer revealer;
  // If the empty reveal sent anything, it would be the service's first call and the check on
  // front() below would fail.
  revealer.reveal({});
  revealer.reveal({"/tmp/marker/x.png"});
  ASSERT_TRUE(test::runEventsUntil([&] { return service.calls().size() == 1; }));
  EXPECT_EQ(service.calls().front().arguments()[0].toStringList(),
            QStringList{"file:///tmp/marker/x.png"});
}

TEST(PlatformRevealRecording, RecordsEveryCall) {
  RecordingFileRevealer revealer;
  revealer.reveal({"/a"});
  // The empty call is recorded too, giving two entries.
  revealer.reveal({});
  ASSERT_EQ(revealer.calls().size(), 2u);
  EXPECT_EQ(revealer.calls()[0], std::vector<std::filesystem::path>{"/a"});
}

}  // namespace
}  // namespace velquin
