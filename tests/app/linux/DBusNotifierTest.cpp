// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDBusArgument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/BannerMemory.h"
#include "app/core/Banners.h"
#include "app/linux/DBusNotifier.h"
#include "tests/app/support/FakeDBusService.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// Bus name and object path of the freedesktop notification interface, under which the fake service
// registers on the private bus.
const QString notifications = "org.freedesktop.Notifications";
const QString notificationsPath = "/org/freedesktop/Notifications";

// A notification server on the private bus: it offers the given capabilities,
// numbers banners from 1, and clicks or closes them on request. Its signals reach
// the notifier after every reply it sent before them, so a click follows the id,
// unless the replies are held: a click sent while they are comes before the id.
class NotificationServer {
 public:
  // GetCapabilities is answered with the given list and each Notify with the next id (1, 2, ...);
  // other calls, such as CloseNotification, are only recorded and get an empty reply.
  explicit NotificationServer(QStringList capabilities)
      : service_(notifications, notificationsPath,
                 [this, capabilities](const QDBusMessage& call, QDBusMessage& reply) {
                   if (call.member() == "GetCapabilities") reply << capabilities;
                   if (call.member() == "Notify") reply << QVariant::fromValue<uint>(++lastId_);
                 }) {}

  // The recorded calls with that member name, in the order they arrived.
  std::vector<QDBusMessage> calls(const QString& member) const {
    std::vector<QDBusMessage> matching;
    for (const QDBusMessage& call : service_.calls()) {
      if (call.member() == member) matching.push_back(call);
    }
    return matching;
  }
  uint lastId() const { return lastId_; }
  // The server's unique bus name; it differs for each instance, and the banner memory is queried
  // by it together with an id.
  std::string name() const { return service_.uniqueName().toStdString(); }
  void holdReplies(bool hold) { service_.holdReplies(hold); }
  // Another program's banner takes the next id.
  void notifyForAnotherProgram() { ++lastId_; }
  std::size_t heldCount() const { return service_.heldCount(); }
  // The action key "default" matches the first entry of the actions list {"default", "Show"} that
  // the notifier sends.
  void click(uint id) {
    service_.emitSignal(notifications, "ActionInvoked", {QVariant::fromValue(id), QString("default")});
  }
  void close(uint id) {
    service_.emitSignal(notifications, "NotificationClosed", {QVariant::fromValue(id), QVariant::fromValue(2u)});
  }

 private:
  test::FakeDBusService service_;
  uint lastId_ = 0;
};

class DBusNotifierTest : public ::testing::Test {
 protected:
  // One private session bus and one application serve the whole suite; each test then puts its own
  // servers and notifiers on that bus.
  static void SetUpTestSuite() {
    test::PrivateSessionBus::instance();
    test::ensureGuiApplication();
  }

  // Creates an empty "<name>_r.png" so the copy exists when a click reveals it; the original
  // "<name>.png" is only named, never created.
  TrayEntry entry(const QString& name) {
    const std::filesystem::path copy = QFile::encodeName(folder_.filePath(name + "_r.png")).toStdString();
    QFile file(folder_.filePath(name + "_r.png"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    TrayEntry result;
    result.original = QFile::encodeName(folder_.filePath(name + ".png")).toStdString();
    result.redacted = copy;
    result.summary = "2 findings redacted";
    return result;
  }

  // Banner 1: an update; banner 2: a copy named "marker_r.png".
  void postUpdateThenMarker(NotificationServer& server, DBusNotifier& notifier) {
    notifier.postUpdateAvailable("2.1.0", false);
    ASSERT_TRUE(test::runEventsUntil([&] { return server.calls("Notify").size() == 1; }));
    notifier.postRedacted({entry("marker")}, "Batch");
    ASSERT_TRUE(test::runEventsUntil([&] { return server.calls("Notify").size() == 2; }));
  }

  // Waits for one Notify more than the server had already received, so it also works on a server
  // that has been used before.
  void notifierPost(NotificationServer& server, DBusNotifier& notifier, const std::vector<TrayEntry>& entries) {
    const std::size_t before = server.calls("Notify").size();
    notifier.postRedacted(entries, "Batch");
    ASSERT_TRUE(test::runEventsUntil([&] { return server.calls("Notify").size() == before + 1; }));
  }

  QTemporaryDir folder_;
  RecordingFileRevealer revealer_;
  int updates_ = 0;
};

// The hints dictionary is the seventh Notify argument and arrives as a QDBusArgument, which is
// demarshalled into a map.
QVariantMap hintsOf(const QDBusMessage& call) {
  QVariantMap hints;
  call.arguments()[6].value<QDBusArgument>() >> hints;
  return hints;
}

// Four posts, but an empty list of copies posts no banner, so exactly three Notify calls must
// arrive, in posting order.
TEST_F(DBusNotifierTest, NotifyCarriesTheBannerWithTheShowActionAndHints) {
  NotificationServer server({"actions", "body"});
  DBusNotifier notifier(revealer_, [&] { ++updates_; });
  const std::vector<TrayEntry> one{entry("one")};
  const std::vector<TrayEntry> three{entry("a"), entry("b"), entry("c")};
  notifier.postRedacted(one, "Batch");
  notifier.postRedacted(three, "Three files");
  notifier.postUpdateAvailable("2.1.0", true);
  notifier.postRedacted({}, "Nothing");
  ASSERT_TRUE(test::runEventsUntil([&] { return server.calls("Notify").size() == 3; }));

  // The expected title and body come from Banners itself, so this loop checks what goes on the
  // wire; the one wording check follows.
  const std::vector<Banners::Banner> expected = {*Banners::redacted(one, "Batch"),
                                                 *Banners::redacted(three, "Three files"),
                                                 Banners::updateAvailable("2.1.0", true)};
  EXPECT_EQ(expected[0].body, "Saved next to the original as one_r.png");
  const std::vector<QDBusMessage> calls = server.calls("Notify");
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const QList<QVariant> arguments = calls[i].arguments();
    // Application name, replaced id, icon, title, body, actions, hints and timeout; a replaced id
    // of 0 asks for a new banner each time, and a timeout of -1 leaves the display time to the
    // server.
    EXPECT_EQ(calls[i].signature(), "susssasa{sv}i");
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[0].toString(), "Velquin");
    EXPECT_EQ(arguments[1].toUInt(), 0u);
    EXPECT_EQ(arguments[2].toString(), "velquin");
    EXPECT_EQ(arguments[3].toString(), expected[i].title);
    EXPECT_EQ(arguments[4].toString(), expected[i].body);
    EXPECT_EQ(arguments[5].toStringList(), (QStringList{"default", "Show"}));
    const QVariantMap hints = hintsOf(calls[i]);
    EXPECT_EQ(hints.value("desktop-entry").toString(), "velquin");
    // Urgency has to travel as a byte, not as an int.
    EXPECT_EQ(hints.value("urgency").userType(), QMetaType::UChar);
    EXPECT_EQ(hints.value("urgency").toInt(), 1);
    EXPECT_EQ(arguments[7].toInt(), -1);
  }
}

// A fresh server and notifier for each case; with body-markup, "a&b<c>" is sent as
// "a&amp;b&lt;c&gt;", and without it, unchanged.
TEST_F(DBusNotifierTest, BodiesAreEscapedOnlyForServersThatReadMarkup) {
  for (const bool markup : {true, false}) {
    NotificationServer server(markup ? QStringList{"actions", "body-markup"} : QStringList{"actions"});
    DBusNotifier notifier(revealer_, {});
    notifier.postRedacted({entry("a&b<c>")}, "Batch");
    ASSERT_TRUE(test::runEventsUntil([&] { return server.calls("Notify").size() == 1; }));
    EXPECT_EQ(server.calls("Notify")[0].arguments()[4].toString(),
              markup ? "Saved next to the original as a&amp;b&lt;c&gt;_r.png"
                     : "Saved next to the original as a&b<c>_r.png")
        << markup;
  }
}

// A new server taking the name is asked again whether it reads markup.
TEST_F(DBusNotifierTest, TheMarkupCapabilityIsAskedAgainWhenTheServerChanges) {
  // The earlier server offers the opposite capability and leaves the bus at the end of its scope;
  // the later one is waited on until it has been asked, and its own capability must decide the
  // escaping.
  for (const bool laterMarkup : {true, false}) {
    DBusNotifier notifier(revealer_, {});
    {
      NotificationServer earlier(laterMarkup ? QStringList{"actions"} : QStringList{"actions", "body-markup"});
      ASSERT_TRUE(test::runEventsUntil([&] { return earlier.calls("GetCapabilities").size() == 1; }));
      notifierPost(earlier, notifier, {entry("x<y")});
    }
    NotificationServer later(laterMarkup ? QStringList{"actions", "body-markup"} : QStringList{"actions"});
    ASSERT_TRUE(test::runEventsUntil([&] { return later.calls("GetCapabilities").size() == 1; }));
    notifierPost(later, notifier, {entry("a&b<c>")});
    EXPECT_EQ(later.calls("Notify")[0].arguments()[4].toString(),
              laterMarkup ? "Saved next to the original as a&amp;b&lt;c&gt;_r.png"
                          : "Saved next to the original as a&b<c>_r.png")
        << laterMarkup;
  }
}

// The middle copy is deleted before the click; the remaining copies are revealed together, in the
// order they were posted, and the update callback does not run.
TEST_F(DBusNotifierTest, AClickRevealsTheCopiesThatStillExistInOrder) {
  NotificationServer server({"actions"});
  DBusNotifier notifier(revealer_, [&] { ++updates_; });
  const std::vector<TrayEntry> three{entry("a"), entry("b"), entry("c")};
  notifier.postRedacted(three, "Three files");
  ASSERT_TRUE(test::runEventsUntil([&] { return server.calls("Notify").size() == 1; }));
  std::filesystem::remove(three[1].redacted);

  server.click(1);
  ASSERT_TRUE(test::runEventsUntil([&] { return !revealer_.calls().empty(); }));
  EXPECT_EQ(revealer_.calls(), (std::vector<std::vector<std::filesystem::path>>{
                                   {three[0].redacted, three[2].redacted}}));
  EXPECT_EQ(updates_, 0);
}

// A copy whose name is not valid UTF-8 is revealed by its bytes, beside one whose
// name is.
TEST_F(DBusNotifierTest, AClickRevealsACopyWhoseNameIsNotUtf8ByItsBytes) {
  // The odd path is built from encoded bytes, so its lone non-UTF-8 byte reaches the revealer
  // unchanged, and it comes first, as it was posted.
  NotificationServer server({"actions"});
  DBusNotifier notifier(revealer_, {});
  TrayEntry odd = entry("plain");
  odd.redacted = std::filesystem::path(QFile::encodeName(folder_.path()).toStdString()) / "Schermata \xE9_r.png";
  std::ofstream(odd.redacted) << "copy";
  const std::vector<TrayEntry> both{odd, entry("plain")};
  notifierPost(server, notifier, both);
  server.click(server.lastId());
  ASSERT_TRUE(test::runEventsUntil([&] { return !revealer_.calls().empty(); }));
  EXPECT_EQ(revealer_.calls(), (std::vector<std::vector<std::filesystem::path>>{
                                   {odd.redacted, both[1].redacted}}));
}

// Waiting for GetCapabilities first makes the Notify reply the only one held; the click for id 1
// then arrives before that reply, and the notifier has to keep it until the reply maps id 1 to
// this banner.
TEST_F(DBusNotifierTest, AClickBeforeTheBannersIdIsCarriedOutWhenTheIdArrives) {
  NotificationServer server({"actions"});
  DBusNotifier notifier(revealer_, [&] { ++updates_; });
  ASSERT_TRUE(test::runEventsUntil([&] { return server.calls("GetCapabilities").size() == 1; }));
  server.holdReplies(true);
  const std::vector<TrayEntry> two{entry("a"), entry("b")};
  notifier.postRedacted(two, "Two files");
  ASSERT_TRUE(test::runEventsUntil([&] { return server.heldCount() == 1; }));
  ASSERT_EQ(server.calls("Notify").size(), 1u);

  server.click(1);
  server.holdReplies(false);
  ASSERT_TRUE(test::runEventsUntil([&] { return !revealer_.calls().empty(); }));
  EXPECT_EQ(revealer_.calls(), (std::vector<std::vector<std::filesystem::path>>{
                                   {two[0].redacted, two[1].redacted}}));
  EXPECT_EQ(updates_, 0);
}

// The ids and copies of redaction banners are kept in the banner memory, so a
// banner posted by an earlier run still shows its copies when clicked.
TEST_F(DBusNotifierTest, ABannerClickedAfterARestartRevealsItsCopies) {
  // The earlier run posts two banners, the two copies as id 1 and "closed" as id 2; closing id 2
  // must drop it from the memory file.
  NotificationServer server({"actions"});
  const std::filesystem::path memoryFile = QFile::encodeName(folder_.filePath("banners.json")).toStdString();
  const auto retention = [] { return 86400.0; };
  const std::vector<TrayEntry> two{entry("a"), entry("b")};
  {
    BannerMemory memory(memoryFile, retention);
    DBusNotifier earlier(revealer_, {});
    earlier.setBannerMemory(&memory);
    notifierPost(server, earlier, two);
    notifierPost(server, earlier, {entry("closed")});
    ASSERT_TRUE(test::runEventsUntil([&] { return memory.copies(server.name(), 2, currentDate()).has_value(); }));
    ASSERT_TRUE(memory.copies(server.name(), 1, currentDate()).has_value());
    server.close(2);
    ASSERT_TRUE(test::runEventsUntil([&] { return !memory.copies(server.name(), 2, currentDate()); }));
  }
  // A new memory read from the same file and a new notifier: the click on the closed id 2 reveals
  // nothing, and the click on id 1 reveals both copies in a single call.
  BannerMemory memory(memoryFile, retention);
  DBusNotifier notifier(revealer_, {});
  notifier.setBannerMemory(&memory);
  server.click(2);
  server.click(1);
  ASSERT_TRUE(test::runEventsUntil([&] { return !revealer_.calls().empty(); }));
  EXPECT_EQ(revealer_.calls(), (std::vector<std::vector<std::filesystem::path>>{
                                   {two[0].redacted, two[1].redacted}}));
}

// A notification server started since numbers banners from 1 again: a click on
// an id that names another program's banner now does nothing, in this run and
// in the next (the banner memory), and the update banner given by the old server
// is not closed on the new one; Velquin's banners on the new server act.
TEST_F(DBusNotifierTest, AfterTheServerRestartsAReusedIdDoesNothing) {
  // On the earlier server, "old" gets id 1 and the update banner gets id 2, both recorded under
  // that server's name.
  const std::filesystem::path memoryFile = QFile::encodeName(folder_.filePath("banners.json")).toStdString();
  BannerMemory memory(memoryFile, [] { return 86400.0; });
  DBusNotifier notifier(revealer_, [&] { ++updates_; });
  notifier.setBannerMemory(&memory);
  std::string earlierName;
  {
    NotificationServer earlier({"actions"});
    earlierName = earlier.name();
    notifierPost(earlier, notifier, {entry("old")});
    notifier.postUpdateAvailable("2.1.0", false);
    ASSERT_TRUE(test::runEventsUntil([&] { return earlier.calls("Notify").size() == 2; }));
    ASSERT_TRUE(test::runEventsUntil([&] { return memory.copies(earlier.name(), 1, currentDate()).has_value(); }));
  }
  // The restarted server numbers from 1 again: two other programs' banners take ids 1 and 2, and
  // Velquin's new banner gets 3.
  NotificationServer restarted({"actions"});
  ASSERT_NE(restarted.name(), earlierName);
  restarted.notifyForAnotherProgram();
  restarted.notifyForAnotherProgram();
  // The update banner belonged to the old server, so clearing it must not send CloseNotification
  // to the new one.
  notifier.clearUpdateNotice();
  notifierPost(restarted, notifier, {entry("new")});
  ASSERT_EQ(restarted.lastId(), 3u);
  EXPECT_TRUE(restarted.calls("CloseNotification").empty());

  // A second notifier on the same memory stands for the next run; ids 1 and 2 act in neither run,
  // while id 3 is revealed once by each notifier, hence two identical calls.
  DBusNotifier nextRun(revealer_, [&] { ++updates_; });
  nextRun.setBannerMemory(&memory);
  restarted.click(1);
  restarted.click(2);
  restarted.click(3);
  ASSERT_TRUE(test::runEventsUntil([&] { return revealer_.calls().size() >= 2; }));
  const std::vector<std::filesystem::path> fresh{folder_.filePath("new_r.png").toStdString()};
  EXPECT_EQ(revealer_.calls(), (std::vector<std::vector<std::filesystem::path>>{fresh, fresh}));
  EXPECT_EQ(updates_, 0);
}

// Signals arrive in order, so the reveal for id 2 shows the click on update banner 1 was already
// handled: one update call and one reveal.
TEST_F(DBusNotifierTest, AClickOnTheUpdateBannerCallsTheUpdateAndRevealsNothing) {
  NotificationServer server({"actions"});
  DBusNotifier notifier(revealer_, [&] { ++updates_; });
  postUpdateThenMarker(server, notifier);
  server.click(1);
  server.click(2);
  ASSERT_TRUE(test::runEventsUntil([&] { return !revealer_.calls().empty(); }));
  EXPECT_EQ(updates_, 1);
  EXPECT_EQ(revealer_.calls().size(), 1u);
}

// The second update banner gets id 3 and closes id 1; clearing then closes id 3, after which
// clicks on 3 and on 2 reveal only the marker and call no update.
TEST_F(DBusNotifierTest, ANewUpdateBannerOrClearingClosesTheShownOne) {
  NotificationServer server({"actions"});
  DBusNotifier notifier(revealer_, [&] { ++updates_; });
  postUpdateThenMarker(server, notifier);
  notifier.postUpdateAvailable("2.2.0", true);
  ASSERT_TRUE(test::runEventsUntil([&] { return !server.calls("CloseNotification").empty(); }));
  EXPECT_EQ(server.calls("CloseNotification")[0].arguments()[0].toUInt(), 1u);

  notifier.clearUpdateNotice();
  ASSERT_TRUE(test::runEventsUntil([&] { return server.calls("CloseNotification").size() == 2; }));
  EXPECT_EQ(server.calls("CloseNotification")[1].arguments()[0].toUInt(), 3u);
  // A closed update banner no longer acts.
  server.click(3);
  server.click(2);
  ASSERT_TRUE(test::runEventsUntil([&] { return !revealer_.calls().empty(); }));
  EXPECT_EQ(updates_, 0);
}

// Both posts go out before any id comes back; id 1 is closed as soon as it arrives, and no third
// Notify is sent.
TEST_F(DBusNotifierTest, AnUpdateBannerReplacedBeforeItsIdArrivesIsClosedWhenItDoes) {
  NotificationServer server({"actions"});
  DBusNotifier notifier(revealer_, {});
  notifier.postUpdateAvailable("2.1.0", false);
  notifier.postUpdateAvailable("2.2.0", false);
  ASSERT_TRUE(test::runEventsUntil([&] { return !server.calls("CloseNotification").empty(); }));
  EXPECT_EQ(server.calls("CloseNotification")[0].arguments()[0].toUInt(), 1u);
  EXPECT_EQ(server.calls("Notify").size(), 2u);
}

// Id 1 is closed before it is clicked and id 77 was never given; only the click on id 2 reveals a
// copy.
TEST_F(DBusNotifierTest, UnknownAndClosedIdsAreIgnored) {
  NotificationServer server({"actions"});
  DBusNotifier notifier(revealer_, [&] { ++updates_; });
  notifier.postRedacted({entry("closed")}, "Batch");
  notifier.postRedacted({entry("marker")}, "Batch");
  ASSERT_TRUE(test::runEventsUntil([&] { return server.calls("Notify").size() == 2; }));
  server.close(1);
  server.click(1);
  server.click(77);
  server.click(2);
  ASSERT_TRUE(test::runEventsUntil([&] { return !revealer_.calls().empty(); }));
  ASSERT_EQ(revealer_.calls().size(), 1u);
  EXPECT_EQ(revealer_.calls()[0].front().filename(), "marker_r.png");
}

// A notice offers Show only with a file to show, and reveals the file it names at
// the click, when that file exists.
TEST_F(DBusNotifierTest, ANoticeShowsItsFileAsItLiesAtTheClickOrOffersNoAction) {
  // The first notice's function is read at the click, after `lies` has moved to the existing
  // .corrupt file; the second has no function and so offers no action; the third names
  // settings.json, which was never created, so its click reveals nothing. The second click on id 1
  // reveals the moved file again.
  NotificationServer server({"actions"});
  DBusNotifier notifier(revealer_, [&] { ++updates_; });
  const std::filesystem::path first = QFile::encodeName(folder_.filePath("settings.json")).toStdString();
  const std::filesystem::path moved = QFile::encodeName(folder_.filePath("settings.json.corrupt")).toStdString();
  std::filesystem::path lies = first;
  QFile(folder_.filePath("settings.json.corrupt")).open(QIODevice::WriteOnly);
  notifier.postNotice("Settings couldn't be read", "Set aside", [&] { return lies; });
  notifier.postNotice("Settings couldn't be saved", "Until Velquin quits", {});
  notifier.postNotice("Settings couldn't be read", "Set aside", [&] { return first; });
  ASSERT_TRUE(test::runEventsUntil([&] { return server.calls("Notify").size() == 3; }));
  const std::vector<QDBusMessage> calls = server.calls("Notify");
  EXPECT_EQ(calls[0].arguments()[5].toStringList(), (QStringList{"default", "Show"}));
  EXPECT_EQ(calls[1].arguments()[5].toStringList(), QStringList());
  EXPECT_EQ(calls[2].arguments()[5].toStringList(), (QStringList{"default", "Show"}));

  lies = moved;
  server.click(1);
  ASSERT_TRUE(test::runEventsUntil([&] { return !revealer_.calls().empty(); }));
  server.click(2);
  server.click(3);  // settings.json does not exist
  server.click(1);
  ASSERT_TRUE(test::runEventsUntil([&] { return revealer_.calls().size() == 2; }));
  EXPECT_EQ(revealer_.calls(), (std::vector<std::vector<std::filesystem::path>>{{moved}, {moved}}));
  EXPECT_EQ(updates_, 0);
}

// No server holds the name: posting and clearing return quietly, the authorization callback is
// still called, and nothing is revealed.
TEST_F(DBusNotifierTest, WithoutAServerPostingReturnsAndNothingFails) {
  DBusNotifier notifier(revealer_, {});
  notifier.postRedacted({entry("a")}, "Batch");
  notifier.postUpdateAvailable("2.1.0", false);
  notifier.clearUpdateNotice();
  bool answered = false;
  notifier.authorizationStatus([&](Notifier::AuthorizationStatus) { answered = true; });
  EXPECT_TRUE(test::runEventsUntil([&] { return answered; }));
  EXPECT_TRUE(revealer_.calls().empty());
}

}  // namespace
}  // namespace velquin
