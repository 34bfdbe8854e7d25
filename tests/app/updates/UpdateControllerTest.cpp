// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/updates/UpdateController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/core/SettingsKeys.h"
#include "app/core/SettingsStore.h"
#include "support/FakeUpdaterBackend.h"
#include "support/LogCapture.h"
#include "support/RecordingNotifier.h"
#include "support/TemporarySettings.h"
#include "QtTestApplication.h"

namespace velquin {
namespace {

using Banner = test::RecordingNotifier::Banner;
using Pending = UpdateController::Pending;

class UpdateControllerCase : public ::testing::Test {
 protected:
  UpdateControllerCase() : controller_(backend_, settings_.store()) { controller_.setNotifier(&notifier_); }

  UpdaterDelegate& delegate() { return *backend_.delegate; }
  std::optional<QString> notified() { return settings_.store().string(SettingsKeys::notifiedUpdate); }

  test::TemporarySettings settings_;
  test::FakeUpdaterBackend backend_;
  test::RecordingNotifier notifier_;
  UpdateController controller_;
};

TEST_F(UpdateControllerCase, SetPendingTwiceLogsPostsAndPublishesOnce) {
  const test::LogCapture log("updates");
  QSignalSpy changes(&controller_, &UpdateController::pendingChanged);
  controller_.setPending(QStringLiteral("2.1"), true);
  controller_.setPending(QStringLiteral("2.1"), true);
  EXPECT_EQ(controller_.pending(), (Pending{QStringLiteral("2.1"), true}));
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(log.count(QStringLiteral("Update 2.1 waiting (downloaded: true)")), 1);
  EXPECT_EQ(notifier_.banners, (std::vector<Banner>{{QStringLiteral("2.1"), true}}));
  EXPECT_EQ(notified(), QStringLiteral("2.1|true"));
}

TEST_F(UpdateControllerCase, TheLastAnnouncedKeyBringsNoSecondBannerAfterARelaunch) {
  settings_.store().set(SettingsKeys::notifiedUpdate, QStringLiteral("1.5|false"));
  delegate().willHandleShowingUpdate(false, UpdateItem{QStringLiteral("1.5")}, 0);
  EXPECT_EQ(controller_.pending(), (Pending{QStringLiteral("1.5"), false}));
  EXPECT_TRUE(notifier_.banners.empty());
}

TEST_F(UpdateControllerCase, ADownloadedStageIsAnnouncedAgain) {
  delegate().willHandleShowingUpdate(false, UpdateItem{QStringLiteral("2.1")}, 0);
  bool installed = false;
  EXPECT_TRUE(delegate().willInstallUpdateOnQuit(UpdateItem{QStringLiteral("2.1")},
                                                 [&installed] { installed = true; }));
  EXPECT_EQ(controller_.pending(), (Pending{QStringLiteral("2.1"), true}));
  EXPECT_EQ(notifier_.banners,
            (std::vector<Banner>{{QStringLiteral("2.1"), false}, {QStringLiteral("2.1"), true}}));
  EXPECT_EQ(notified(), QStringLiteral("2.1|true"));
  EXPECT_FALSE(installed);
}

TEST_F(UpdateControllerCase, InstallNowRunsOnceThenAChecksStarts) {
  test::ensureGuiApplication();
  const test::LogCapture log("updates");
  int installs = 0;
  delegate().willInstallUpdateOnQuit(UpdateItem{QStringLiteral("2.1")}, [&installs] { ++installs; });
  controller_.installOrCheckForUpdates();
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(log.count(QStringLiteral("Installing the downloaded update")), 1);
  controller_.installOrCheckForUpdates();
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(backend_.checks, 0) << "the check waits for the event loop";
  EXPECT_TRUE(test::runEventsUntil([this] { return backend_.checks == 1; }));
  EXPECT_EQ(installs, 1);
}

TEST_F(UpdateControllerCase, ACheckForAGoneControllerNeverStarts) {
  test::ensureGuiApplication();
  test::FakeUpdaterBackend backend;
  {
    UpdateController controller(backend, settings_.store());
    controller.checkForUpdates();
  }
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(backend.checks, 0);
}

TEST_F(UpdateControllerCase, AutomaticSettingsAreWrittenThroughEveryTimeAndPublishedOnChange) {
  QSignalSpy checks(&controller_, &UpdateController::automaticallyChecksChanged);
  QSignalSpy downloads(&controller_, &UpdateController::automaticallyDownloadsChanged);
  controller_.setAutomaticallyChecks(false);
  controller_.setAutomaticallyDownloads(false);
  EXPECT_EQ(checks.count(), 0);
  EXPECT_EQ(downloads.count(), 0);
  EXPECT_EQ(backend_.checksWrites, 1);
  EXPECT_EQ(backend_.downloadsWrites, 1);
  controller_.setAutomaticallyChecks(true);
  controller_.setAutomaticallyDownloads(true);
  EXPECT_EQ(checks.count(), 1);
  EXPECT_EQ(downloads.count(), 1);
  EXPECT_TRUE(backend_.checksAutomatically);
  EXPECT_TRUE(backend_.downloadsAutomatically);
}

TEST_F(UpdateControllerCase, StartMirrorsTheBackendAndWritesItsSettingsBackUnchanged) {
  backend_.checksAutomatically = true;
  backend_.downloadsAutomatically = false;
  backend_.canCheck = true;
  backend_.lastCheck = Date(Seconds(1'800'000'000));
  QSignalSpy canCheck(&controller_, &UpdateController::canCheckForUpdatesChanged);
  controller_.start();
  EXPECT_EQ(backend_.starts, 1);
  EXPECT_TRUE(controller_.automaticallyChecks());
  EXPECT_FALSE(controller_.automaticallyDownloads());
  EXPECT_EQ(backend_.checksWrites, 1);
  EXPECT_EQ(backend_.downloadsWrites, 1);
  EXPECT_TRUE(backend_.checksAutomatically);
  EXPECT_EQ(controller_.lastCheck(), backend_.lastCheck);
  EXPECT_TRUE(controller_.canCheckForUpdates());
  EXPECT_EQ(canCheck.count(), 1);
  backend_.setCanCheck(false);
  backend_.setCanCheck(false);
  EXPECT_FALSE(controller_.canCheckForUpdates());
  EXPECT_EQ(canCheck.count(), 2);
}

TEST_F(UpdateControllerCase, UserAttentionClearsTheBannerAndKeepsPendingUntilTheSessionEnds) {
  delegate().willHandleShowingUpdate(false, UpdateItem{QStringLiteral("1.5")}, 0);
  delegate().didReceiveUserAttention(UpdateItem{QStringLiteral("1.5")});
  EXPECT_EQ(notifier_.clears, 1);
  EXPECT_TRUE(controller_.pending().has_value());
  QSignalSpy changes(&controller_, &UpdateController::pendingChanged);
  delegate().willFinishUpdateSession();
  EXPECT_FALSE(controller_.pending().has_value());
  EXPECT_EQ(notifier_.clears, 2);
  delegate().willFinishUpdateSession();
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(notified(), QStringLiteral("1.5|false")) << "the announced key is kept";
}

TEST_F(UpdateControllerCase, AnUpdateTheUpdaterShowsItselfChangesNothing) {
  const test::LogCapture log("updates");
  delegate().willHandleShowingUpdate(true, UpdateItem{QStringLiteral("1.5")}, 1);
  EXPECT_FALSE(controller_.pending().has_value());
  EXPECT_TRUE(log.lines().isEmpty());
  EXPECT_FALSE(notified().has_value());
  EXPECT_TRUE(notifier_.banners.empty());
  EXPECT_FALSE(delegate().shouldHandleShowingScheduledUpdate(UpdateItem{QStringLiteral("1.5")}, true));
}

TEST_F(UpdateControllerCase, EveryFinishedCycleRereadsTheLastCheck) {
  QSignalSpy changes(&controller_, &UpdateController::lastCheckChanged);
  delegate().didFinishUpdateCycle();
  EXPECT_EQ(changes.count(), 0);
  backend_.lastCheck = Date(Seconds(1'800'000'000));
  delegate().didFinishUpdateCycle();
  delegate().didFinishUpdateCycle();
  EXPECT_EQ(controller_.lastCheck(), backend_.lastCheck);
  EXPECT_EQ(changes.count(), 1);
}

}  // namespace
}  // namespace velquin
