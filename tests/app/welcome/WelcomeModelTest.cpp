// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/WelcomeModel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <map>
#include <vector>

#include "app/welcome/WelcomeRows.h"
#include "support/WelcomeHarness.h"

namespace velquin {
namespace {

using test::Status;

// Tests drive the harness's fake services through its members and call settle() after each
// asynchronous action before checking.
class WelcomeModelTest : public ::testing::Test, public test::WelcomeHarness {};

TEST_F(WelcomeModelTest, EverythingIsToDoBeforeTheFirstRefresh) {
  WelcomeModel model(services());
  EXPECT_EQ(model.notifications(), Step::todo);
  EXPECT_EQ(model.loginItem(), Step::todo);
  EXPECT_TRUE(model.folders().empty());
  EXPECT_EQ(model.foldersStep(), Step::todo);
  EXPECT_EQ(model.screenshots(), Step::todo);
  EXPECT_FALSE(model.triedSample());
  EXPECT_FALSE(model.problem());
  EXPECT_TRUE(model.polling().isFinished());
}

// Both tables run on one model, so each refresh must overwrite the previous step, not only move it
// forward: after authorized gives done, denied must still give blocked.
TEST_F(WelcomeModelTest, StatusTablesMapEveryAnswer) {
  const std::vector<std::pair<Status, Step>> notifications{
      {Status::notDetermined, Step::todo}, {Status::ephemeral, Step::todo},
      {Status::authorized, Step::done},    {Status::provisional, Step::done},
      {Status::denied, Step::blocked}};
  const std::vector<std::pair<LoginItemStatus, Step>> logins{
      {LoginItemStatus::notRegistered, Step::todo},
      {LoginItemStatus::notFound, Step::todo},
      {LoginItemStatus::enabled, Step::done},
      {LoginItemStatus::requiresApproval, Step::blocked}};
  WelcomeModel model(services());
  for (const auto& [status, step] : notifications) {
    status_ = status;
    model.refreshStatus();
    settle();
    EXPECT_EQ(model.notifications(), step) << int(status);
  }
  for (const auto& [status, step] : logins) {
    login_.status_ = status;
    model.refreshStatus();
    settle();
    EXPECT_EQ(model.loginItem(), step) << int(status);
  }
}

// Three refreshes with the same answers signal once per field; setFolder signals on every call
// even when the step is unchanged, while setFolders signals only when the map differs.
TEST_F(WelcomeModelTest, FieldsSignalOnlyOnChangeButFolderEntriesEveryTime) {
  WelcomeModel model(services());
  QSignalSpy notifications(&model, &WelcomeModel::notificationsChanged);
  QSignalSpy screenshots(&model, &WelcomeModel::screenshotsChanged);
  QSignalSpy tried(&model, &WelcomeModel::triedSampleChanged);
  QSignalSpy folders(&model, &WelcomeModel::foldersChanged);
  status_ = Status::authorized;
  store_.setBool("welcomeTriedSample", true);
  for (int i = 0; i < 3; ++i) {
    model.refreshStatus();
    settle();
  }
  EXPECT_EQ(notifications.count(), 1);
  EXPECT_EQ(screenshots.count(), 1);  // offerScreenshots defaults to true
  EXPECT_EQ(tried.count(), 1);
  EXPECT_TRUE(model.triedSample());
  model.setFolder(Folder::desktop, Step::done);
  model.setFolder(Folder::desktop, Step::done);
  EXPECT_EQ(folders.count(), 2);
  model.setFolders(model.folders());
  EXPECT_EQ(folders.count(), 2);
  model.setFolders({});
  EXPECT_EQ(folders.count(), 3);
}

TEST_F(WelcomeModelTest, FolderActionAsksOnlyTodoFolders) {
  WelcomeModel model(services());
  model.setFolders({{Folder::desktop, Step::done}, {Folder::documents, Step::blocked}});
  EXPECT_EQ(model.foldersStep(), Step::todo);
  model.requestFolders();
  settle();
  EXPECT_EQ(listed_, 1);
  EXPECT_FALSE(store_.contains("folderAsked.desktop"));
  EXPECT_FALSE(store_.contains("folderAsked.documents"));
  EXPECT_TRUE(store_.boolean("folderAsked.downloads"));
  EXPECT_EQ(model.folder(Folder::downloads), Step::done);
  // Downloads is now done, but documents is still blocked, so the combined step becomes blocked.
  EXPECT_EQ(model.foldersStep(), Step::blocked);
  EXPECT_EQ(statusReads_, 0) << "no refresh follows the folder action";
}

TEST_F(WelcomeModelTest, NoTodoFolderOpensTheHomeFolderAndListsNothing) {
  WelcomeModel model(services());
  model.setFolders({{Folder::desktop, Step::done},
                    {Folder::documents, Step::blocked},
                    {Folder::downloads, Step::done}});
  EXPECT_EQ(model.foldersStep(), Step::blocked);
  model.requestFolders();
  settle();
  EXPECT_EQ(listed_, 0);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], QUrl::fromLocalFile(QDir::homePath()));
}

// Desktop is refused and downloads has no location; each answer is stored and signalled before the
// next folder is asked.
TEST_F(WelcomeModelTest, FolderAnswersAreStoredOneByOneAsTheyArrive) {
  refused_ = {"desktop"};
  unlocated_ = Folder::downloads;
  WelcomeModel model(services());
  std::vector<std::map<Folder, Step>> seen;
  QObject::connect(&model, &WelcomeModel::foldersChanged, [&] { seen.push_back(model.folders()); });
  model.requestFolders();
  settle();
  // One signal per folder, in the order desktop, documents, downloads.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (std::map<Folder, Step>{{Folder::desktop, Step::unreadable}}));
  EXPECT_FALSE(seen[0].contains(Folder::documents)) << "desktop's answer is stored before documents is asked";
  EXPECT_EQ(model.folder(Folder::documents), Step::done);
  EXPECT_EQ(model.folder(Folder::downloads), Step::missing) << "the system names no such folder";
  EXPECT_FALSE(store_.contains("folderAsked.downloads")) << "a folder without a location is never flagged";
}

// Starting a poll lists only folders already flagged as asked and reads status once; each interval
// adds one read, so 4 intervals give 1 + 4 = 5 reads while folders are not listed again.
TEST_F(WelcomeModelTest, PollListsAskedFoldersOnceAndReadsStatusEveryInterval) {
  ask(Folder::documents);
  WelcomeModel model(services());
  model.startPolling();
  settle();
  EXPECT_EQ(listed_, 1) << "a never-asked folder is never listed";
  EXPECT_EQ(model.folder(Folder::desktop), Step::todo);
  EXPECT_EQ(model.folder(Folder::documents), Step::done);
  EXPECT_EQ(statusReads_, 1);
  for (int i = 0; i < 4; ++i) {
    clock_.advance(WelcomeModel::pollInterval);
    settle();
  }
  EXPECT_EQ(statusReads_, 5);
  EXPECT_EQ(listed_, 1);
}

// After cancelPolling, 20 steps of 0.5 s (10 s in all) add no reads; starting again lists both
// asked folders once more (2 + 2 = 4) and reads status once.
TEST_F(WelcomeModelTest, ClosedPollReadsNothingAndShowingAgainListsOnce) {
  ask(Folder::desktop);
  ask(Folder::downloads);
  WelcomeModel model(services());
  model.startPolling();
  settle();
  EXPECT_EQ(listed_, 2);
  model.cancelPolling();
  const int reads = statusReads_;
  for (int i = 0; i < 20; ++i) {
    clock_.advance(0.5);
    settle();
  }
  EXPECT_EQ(statusReads_, reads);
  EXPECT_TRUE(model.polling().isFinished());
  model.startPolling();
  settle();
  EXPECT_EQ(listed_, 4);
  EXPECT_EQ(statusReads_, reads + 1);
}

// The second start replaces the first: two immediate reads, then one interval adds a single read,
// not two.
TEST_F(WelcomeModelTest, StartingAgainReplacesTheRunningPoll) {
  WelcomeModel model(services());
  model.startPolling();
  settle();
  model.startPolling();
  settle();
  EXPECT_EQ(statusReads_, 2);
  clock_.advance(WelcomeModel::pollInterval);
  settle();
  EXPECT_EQ(statusReads_, 3) << "only one poll reads on";
}

// The latch holds the folder lister on its worker so that a status refresh lands while the listing
// is pending; notifications must be done before the gate opens and folders done after it, with
// neither result lost.
TEST_F(WelcomeModelTest, StatusRefreshDuringPendingListingKeepsBothAnswers) {
  std::latch gate(1);
  latch_ = &gate;
  status_ = Status::authorized;
  WelcomeModel model(services());
  model.requestFolders();
  // The lister blocks on its worker; queued calls still run on this thread.
  model.refreshStatus();
  // A few rounds of posted events deliver the status answer without waiting on the blocked lister.
  for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents();
  EXPECT_EQ(model.notifications(), Step::done);
  EXPECT_TRUE(model.folders().empty());
  gate.count_down();
  settle();
  latch_ = nullptr;
  settle();
  EXPECT_EQ(model.foldersStep(), Step::done);
  EXPECT_EQ(model.notifications(), Step::done);
}

// A failed registration sets the problem text; a later success leaves that text in place.
TEST_F(WelcomeModelTest, LaunchAtLoginRegistersOrReportsOrOpensTheList) {
  WelcomeModel model(services());
  login_.failure = "Not a directory";
  model.turnOnLaunchAtLogin();
  EXPECT_EQ(model.problem(), QString("Couldn't turn on Launch at login: Not a directory"));
  login_.failure.reset();
  model.turnOnLaunchAtLogin();
  EXPECT_EQ(model.problem(), QString("Couldn't turn on Launch at login: Not a directory"))
      << "success leaves the problem";
  settle();
  EXPECT_EQ(model.loginItem(), Step::done);
  EXPECT_EQ(statusReads_, 2);

  // When approval is required, the action opens the login items list instead of registering;
  // registered still counts the two earlier attempts, the failed one included.
  login_.status_ = LoginItemStatus::requiresApproval;
  model.refreshStatus();
  settle();
  EXPECT_EQ(model.loginItem(), Step::blocked);
  model.turnOnLaunchAtLogin();
  EXPECT_EQ(loginItemsOpened_, 1);
  EXPECT_EQ(login_.registered, 2);
}

// Each Allow on a denied row re-reads status, giving 2 reads, but opens no URL.
TEST_F(WelcomeModelTest, NotificationsRefreshAndABlockedRowOpensNothing) {
  status_ = Status::denied;
  WelcomeModel model(services());
  model.requestNotifications();
  settle();
  EXPECT_EQ(model.notifications(), Step::blocked);
  model.requestNotifications();
  settle();
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(statusReads_, 2);
}

// notDetermined with no running service: the explanation appears only after Allow, shows as the
// first row's note, stays apart from problem(), and clears once status becomes authorized.
TEST_F(WelcomeModelTest, AllowWithoutANotificationServiceSaysWhyUntilOneRuns) {
  status_ = Status::notDetermined;  // no service owns or can start the notification name
  WelcomeModel model(services());
  model.refreshStatus();
  settle();
  EXPECT_EQ(model.notificationsProblem(), std::nullopt) << "only Allow asks";
  model.requestNotifications();
  settle();
  EXPECT_EQ(model.notifications(), Step::todo);
  EXPECT_EQ(model.notificationsProblem(),
            QString("No notification service is running, so no banner can show. Start your desktop's "
                    "notification service, then click Allow again."));
  EXPECT_EQ(rows(model)[0].note, model.notificationsProblem());
  EXPECT_EQ(model.problem(), std::nullopt);

  status_ = Status::authorized;
  model.refreshStatus();
  settle();
  EXPECT_EQ(model.notifications(), Step::done);
  EXPECT_EQ(model.notificationsProblem(), std::nullopt);
}

// While both are present, unreadable outranks missing for the combined step; once nothing is
// refused, missing remains.
TEST_F(WelcomeModelTest, AMissingFolderIsMissingAndOneThatCannotBeReadIsUnreadable) {
  missing_ = {"desktop"};
  refused_ = {"documents"};
  WelcomeModel model(services());
  model.requestFolders();
  settle();
  EXPECT_EQ(model.folder(Folder::desktop), Step::missing);
  EXPECT_EQ(model.folder(Folder::documents), Step::unreadable);
  EXPECT_EQ(model.folder(Folder::downloads), Step::done);
  EXPECT_EQ(model.foldersStep(), Step::unreadable);
  refused_.clear();
  model.refreshFolders();
  settle();
  EXPECT_EQ(model.foldersStep(), Step::missing);
  unlocated_ = Folder::downloads;  // the system names no folder for it
  model.refreshFolders();
  settle();
  EXPECT_EQ(model.folder(Folder::downloads), Step::missing);
}

// enableScreenshots calls the watcher every time, even when already done, while the changed signal
// fires only on the first change.
TEST_F(WelcomeModelTest, EnablingScreenshotsAlwaysRunsTheSetter) {
  WelcomeModel model(services());
  ASSERT_TRUE(settings_.offerScreenshots());
  QSignalSpy changed(&model, &WelcomeModel::screenshotsChanged);
  model.enableScreenshots();
  model.enableScreenshots();
  EXPECT_EQ(watching_.started, 2);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(model.screenshots(), Step::done);
}

// A failed sample sets the problem; a successful one clears any problem, a login one included, and
// does not set triedSample itself.
TEST_F(WelcomeModelTest, SampleSetsOrClearsTheProblemAndLeavesTriedSample) {
  WelcomeModel model(services());
  sampleError_ = ENOENT;
  model.trySample();
  EXPECT_EQ(model.problem(), QString("Couldn't prepare the sample: No such file or directory"));
  sampleError_ = 0;
  login_.failure = "Permission denied";
  model.turnOnLaunchAtLogin();
  model.trySample();
  EXPECT_FALSE(model.problem()) << "a successful sample clears a login problem too";
  EXPECT_FALSE(model.triedSample());
}

// Empty text, a URL containing a space and one with an invalid percent escape open nothing; a
// valid file URL opens as its local path.
TEST_F(WelcomeModelTest, SettingsUrlsAreParsedStrictly) {
  WelcomeModel model(services());
  for (const QString& text : {QString(), QString("http://exa mple.com/"), QString("file:///%zz")}) {
    model.openSettingsURL(text);
  }
  EXPECT_TRUE(opened_.empty());
  model.openSettingsURL("file:///home/user");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].toLocalFile(), "/home/user");
}

// The status answer is held back, the model is deleted, then the answer is delivered and the clock
// advanced 10 s; the read count staying at 1 shows the poll ended with the model.
TEST_F(WelcomeModelTest, AModelGoneLeavesThePollHarmless) {
  holdStatus_ = true;
  auto* model = new WelcomeModel(services());
  model->startPolling();
  settle();
  ASSERT_EQ(held_.size(), 1u);
  delete model;
  held_[0](Status::authorized);
  settle();
  clock_.advance(10);
  settle();
  EXPECT_EQ(statusReads_, 1);
}

}  // namespace
}  // namespace velquin
