// SPDX-License-Identifier: GPL-3.0-or-later
// The notifier and the file revealer against notify-double, a separate process on
// the test's private session bus, as the welcome and start-up checks use it.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

#include "app/core/BannerMemory.h"
#include "app/platform/FileRevealer.h"
#include "app/linux/DBusNotifier.h"
#include "tests/app/support/PrivateSessionBus.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/support/TestDaemon.h"

namespace velquin {
namespace {

const QString notifyDoubleProgram = VELQUIN_BUILD_DIR "/tests/tools/notify-double/notify-double";

// A running notify-double and the calls it recorded so far.
class NotifyDouble {
 public:
  explicit NotifyDouble(const QString& capabilities) {
    EXPECT_EQ(test::startDaemon(process_, notifyDoubleProgram, {"--capabilities", capabilities}), "ready");
  }
  ~NotifyDouble() {
    process_.terminate();
    process_.waitForFinished();
  }

  std::vector<QJsonObject> calls(const QString& member) {
    while (process_.canReadLine()) {
      recorded_.push_back(QJsonDocument::fromJson(process_.readLine()).object());
    }
    std::vector<QJsonObject> matching;
    for (const QJsonObject& call : recorded_) {
      if (call["member"].toString() == member) matching.push_back(call);
    }
    return matching;
  }
  bool waitFor(const QString& member, std::size_t count) {
    return test::runEventsUntil([&] {
      process_.waitForReadyRead(10);
      return calls(member).size() >= count;
    });
  }
  void click(uint id) { send("Click", {QVariant::fromValue(id), QString("default")}); }
  // Another program's banner, posted to the double; its id.
  uint notifyForAnotherProgram() {
    const QDBusMessage reply = send("Notify", {QString("other"), QVariant::fromValue(0u), QString(), QString("Other"),
                                               QString("Not Velquin's"), QStringList{"default", "Open"},
                                               QVariantMap(), QVariant::fromValue(-1)});
    return reply.arguments().value(0).toUInt();
  }

 private:
  QDBusMessage send(const QString& member, const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                      "/org/freedesktop/Notifications",
                                                      "org.freedesktop.Notifications", member);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call);
  }

  QProcess process_;
  std::vector<QJsonObject> recorded_;
};

class NotifyDoubleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::PrivateSessionBus::instance();
    test::ensureGuiApplication();
  }

  TrayEntry entry(const QString& name) {
    QFile file(folder_.filePath(name + "_r.png"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    TrayEntry result;
    result.original = QFile::encodeName(folder_.filePath(name + ".png")).toStdString();
    result.redacted = QFile::encodeName(file.fileName()).toStdString();
    result.summary = "2 findings redacted";
    return result;
  }

  QTemporaryDir folder_;
  DesktopFileRevealer revealer_;
  int updates_ = 0;
};

// A one-copy, a three-copy and an update banner from a server that reads markup:
// only bodies are markup to it, so titles go as they are.
TEST_F(NotifyDoubleTest, RecordsTheExactArgumentsOfEachBannerAsJson) {
  NotifyDouble server("actions,body,body-markup");
  DBusNotifier notifier(revealer_, {});
  notifier.postRedacted({entry("a&b<c>")}, "Batch");
  notifier.postRedacted({entry("a"), entry("b"), entry("c")}, "Q&A <files>");
  notifier.postUpdateAvailable("2.1.0", true);
  ASSERT_TRUE(server.waitFor("Notify", 3));

  const std::vector<std::pair<QString, QString>> banners{
      {"a&b<c>.png: 2 findings redacted", "Saved next to the original as a&amp;b&lt;c&gt;_r.png"},
      {"Q&A <files> redacted", "The copies are in the tray. Click to show them in the file manager."},
      {"Velquin 2.1.0 is available", "Click to restart Velquin and update."}};
  const std::vector<QJsonObject> calls = server.calls("Notify");
  ASSERT_EQ(calls.size(), banners.size());
  for (std::size_t i = 0; i < banners.size(); ++i) {
    const auto& [title, body] = banners[i];
    const QJsonArray expected{"Velquin",
                              0,
                              "velquin",
                              title,
                              body,
                              QJsonArray{"default", "Show"},
                              QJsonObject{{"desktop-entry", "velquin"}, {"urgency", 1}},
                              -1};
    EXPECT_EQ(calls[i]["arguments"].toArray(), expected) << title.toStdString();
  }
  EXPECT_EQ(server.calls("GetCapabilities").size(), 1u);
}

TEST_F(NotifyDoubleTest, AClickShowsTheRemainingCopiesInTheFileManagerInOrder) {
  NotifyDouble server("actions");
  DBusNotifier notifier(revealer_, [&] { ++updates_; });
  const std::vector<TrayEntry> three{entry("a"), entry("b"), entry("c")};
  notifier.postUpdateAvailable("2.1.0", false);
  notifier.postRedacted(three, "Three files");
  ASSERT_TRUE(server.waitFor("Notify", 2));
  std::filesystem::remove(three[1].redacted);

  server.click(1);
  server.click(2);
  ASSERT_TRUE(server.waitFor("ShowItems", 1));
  const QJsonArray shown = server.calls("ShowItems")[0]["arguments"].toArray()[0].toArray();
  EXPECT_EQ(shown, (QJsonArray{QUrl::fromLocalFile(folder_.filePath("a_r.png")).toString(QUrl::FullyEncoded),
                               QUrl::fromLocalFile(folder_.filePath("c_r.png")).toString(QUrl::FullyEncoded)}));
  // Each click is carried out once its banner's id is known, which for the update
  // banner may be after the copies were shown.
  EXPECT_TRUE(test::runEventsUntil([&] { return updates_ == 1; })) << updates_;
  EXPECT_EQ(server.calls("ShowItems").size(), 1u);
}

// The desktop's notification server restarts and numbers banners from 1 again:
// another program's banner gets id 1, which was Velquin's on the server before.
// Its click opens none of Velquin's old copies, in this run or the next (the
// banner memory); Velquin's banner on the new server still shows its copy.
TEST_F(NotifyDoubleTest, ARestartedServerReusingAnIdDoesNotShowTheOldCopies) {
  const QString notifications = "org.freedesktop.Notifications";
  const std::filesystem::path memoryFile = QFile::encodeName(folder_.filePath("banners.json")).toStdString();
  BannerMemory memory(memoryFile, [] { return 86400.0; });
  DBusNotifier notifier(revealer_, {});
  notifier.setBannerMemory(&memory);
  auto server = std::make_unique<NotifyDouble>("actions");
  const std::string firstServer =
      QDBusConnection::sessionBus().interface()->serviceOwner(notifications).value().toStdString();
  notifier.postRedacted({entry("old")}, "Batch");
  ASSERT_TRUE(server->waitFor("Notify", 1));
  ASSERT_TRUE(test::runEventsUntil([&] { return memory.copies(firstServer, 1, currentDate()).has_value(); }));

  server.reset();
  ASSERT_TRUE(test::runEventsUntil(
      [&] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(notifications).value(); }));
  server = std::make_unique<NotifyDouble>("actions");
  ASSERT_NE(QDBusConnection::sessionBus().interface()->serviceOwner(notifications).value().toStdString(),
            firstServer);
  ASSERT_EQ(server->notifyForAnotherProgram(), 1u);
  DBusNotifier nextRun(revealer_, {});
  nextRun.setBannerMemory(&memory);
  server->click(1);
  notifier.postRedacted({entry("new")}, "Batch");
  ASSERT_TRUE(server->waitFor("Notify", 2));
  server->click(2);
  // Each notifier shows the new copy once; a click on id 1 acted on would have
  // been handled first, so any old copy shown would be among these calls.
  ASSERT_TRUE(server->waitFor("ShowItems", 2));
  const QJsonArray fresh{QUrl::fromLocalFile(folder_.filePath("new_r.png")).toString(QUrl::FullyEncoded)};
  for (const QJsonObject& call : server->calls("ShowItems")) {
    EXPECT_EQ(call["arguments"].toArray()[0].toArray(), fresh);
  }
}

TEST_F(NotifyDoubleTest, ASecondUpdateBannerClosesTheFirst) {
  NotifyDouble server("actions");
  DBusNotifier notifier(revealer_, {});
  notifier.postUpdateAvailable("2.1.0", false);
  ASSERT_TRUE(server.waitFor("Notify", 1));
  notifier.postUpdateAvailable("2.2.0", false);
  ASSERT_TRUE(server.waitFor("CloseNotification", 1));
  EXPECT_EQ(server.calls("CloseNotification")[0]["arguments"].toArray(), QJsonArray{1});
}

}  // namespace
}  // namespace velquin
