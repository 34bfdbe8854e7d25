// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "app/core/AppSettings.h"
#include "app/core/ScreenshotOffer.h"
#include "app/core/SettingsStore.h"
#include "app/startup/AppDelegate.h"
#include "app/startup/QuitSignals.h"
#include "tests/app/notch/support/ZoneWorld.h"

namespace velquin {
namespace {

// Notes the notch controller's start and stop in the launch journal.
class JournalDragWatching final : public DragWatching {
 public:
  explicit JournalDragWatching(QStringList& journal) : journal_(journal) {}
  void start() override { journal_ << QStringLiteral("notch start"); }
  void stop() override { journal_ << QStringLiteral("notch stop"); }

 private:
  QStringList& journal_;
};

// The window records the store's welcomeShown flag at the moment it is shown, so the launch test
// can see that the flag is set before the window shows.
class RecordingWelcome final : public WelcomeWindow {
 public:
  RecordingWelcome(QStringList& journal, SettingsStore& store) : journal_(journal), store_(store) {}
  void show() override {
    journal_ << QStringLiteral("welcome show, welcomeShown %1")
                    .arg(store_.boolean(QStringLiteral("welcomeShown")) ? "true" : "false");
  }

 private:
  QStringList& journal_;
  SettingsStore& store_;
};

// Records every launch step; the notch controller is real, over the zones' fakes.
class RecordingSteps final : public LaunchSteps {
 public:
  RecordingSteps(QStringList& journal, SettingsStore& store,
                 std::function<std::unique_ptr<NotchController>()> makeNotch)
      : journal_(journal), store_(store), makeNotch_(std::move(makeNotch)), welcome_(journal, store) {}

  SettingsStore& defaults() override { return store_; }
  // The settings are created once but each call is logged, so a single "settings" entry in the
  // journal means the delegate asks only once.
  AppSettings& settings() override {
    journal_ << QStringLiteral("settings");
    if (!settings_) settings_ = std::make_unique<AppSettings>(store_);
    return *settings_;
  }
  void listenForNotificationClicks() override { journal_ << QStringLiteral("notifier"); }
  void startUpdates() override { journal_ << QStringLiteral("updates"); }
  void setTrayRetention(double seconds) override {
    journal_ << QStringLiteral("retention %1").arg(seconds);
  }
  void removeExpiredCopies(double olderThan, Date now) override {
    journal_ << QStringLiteral("expire %1").arg(olderThan);
    // The time is kept so the test can compare it with the scheduler's wall clock.
    expiredAt = now;
  }
  void removeClipboardLeftovers() override { journal_ << QStringLiteral("leftovers"); }
  void removeStaleWorkFolders() override { journal_ << QStringLiteral("work folders"); }
  void setUpLoginItemOnce() override { journal_ << QStringLiteral("login item"); }
  std::unique_ptr<NotchController> makeNotchController() override {
    journal_ << QStringLiteral("notch");
    return makeNotch_();
  }
  void registerOpenTrayShortcut(std::function<void()> action) override {
    journal_ << QStringLiteral("shortcut");
    openTray = std::move(action);
  }
  void setScreenshotHandler(std::function<void(const ScreenshotOffer&)> handler) override {
    journal_ << QStringLiteral("screenshot handler");
    onScreenshot = std::move(handler);
  }
  void startScreenshotWatcher() override { journal_ << QStringLiteral("watch screenshots"); }
  void stopScreenshotWatcher() override { journal_ << QStringLiteral("stop screenshots"); }
  WelcomeWindow* makeWelcomeWindow() override {
    journal_ << QStringLiteral("welcome window");
    // The window returned lives in this object, so it lasts as long as the steps do.
    return &welcome_;
  }
  void warmUpTextRecognition() override {
    // The nice value and kernel thread id of the calling thread are saved; -100 is outside the
    // nice range and 0 is no thread id, so the starting values mean the warm-up never ran.
    warmUpNice.store(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
    warmUpThread.store(gettid());
  }

  std::function<void()> openTray;
  std::function<void(const ScreenshotOffer&)> onScreenshot;
  std::optional<Date> expiredAt;
  std::atomic<int> warmUpNice{-100};
  std::atomic<pid_t> warmUpThread{0};

 private:
  QStringList& journal_;
  SettingsStore& store_;
  std::function<std::unique_ptr<NotchController>()> makeNotch_;
  std::unique_ptr<AppSettings> settings_;
  RecordingWelcome welcome_;
};

class AppDelegateTest : public test::ZoneWorld {
 protected:
  void SetUp() override {
    ZoneWorld::SetUp();
    // Each test gets a fresh folder named after itself, so a settings file left by an earlier run,
    // with welcomeShown for example, cannot affect it.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    store = std::make_unique<SettingsStore>(folder_ / "settings.json");
    // One screen gives exactly one notch zone.
    screens.list = {{QStringLiteral("DP-1"), {0, 0, 1920, 1080}, 1080}};
    // The factory builds a real notch controller over the fixture's fakes, and its drag watcher
    // writes start and stop into the same journal as the launch steps.
    steps = std::make_unique<RecordingSteps>(launch, *store, [this] {
      return std::make_unique<NotchController>(
          NotchServices{screens, drags, panelFactory(), services()});
    });
  }
  void TearDown() override {
    // The delegate goes first because it refers to the steps, and the steps go before the store
    // they refer to.
    delegate.reset();
    steps.reset();
    store.reset();
    std::filesystem::remove_all(folder_);
    ZoneWorld::TearDown();
  }

  void launchApp() {
    delegate = std::make_unique<AppDelegate>(*steps, scheduler);
    delegate->applicationDidFinishLaunching();
  }
  QStringList ocrLines() const {
    QStringList lines;
    for (const QString& line : logs.texts(QStringLiteral("app"))) {
      if (line.startsWith(QStringLiteral("OCR ready"))) lines << line;
    }
    return lines;
  }
  bool waitForWarmUp() {
    return test::runEventsUntil([this] { return !ocrLines().isEmpty(); });
  }

  QStringList launch;
  test::FakeScreens screens;
  JournalDragWatching drags{launch};
  std::unique_ptr<SettingsStore> store;
  std::unique_ptr<RecordingSteps> steps;
  std::unique_ptr<AppDelegate> delegate;

 private:
  std::filesystem::path folder_ = std::filesystem::path(VELQUIN_BUILD_DIR) / "startup-test" /
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

TEST_F(AppDelegateTest, LaunchRunsEveryStepOnceInOrder) {
  scheduler.setWallNow(Date(Seconds(1'700'000'000.0)));
  launchApp();
  // With nothing stored, retention and expiry both use 86400 seconds, and the welcome window is
  // shown with welcomeShown already true.
  EXPECT_EQ(launch, (QStringList{"settings", "notifier", "updates", "retention 86400",
                                 "expire 86400", "leftovers", "work folders", "login item", "notch",
                                 "notch start", "shortcut", "screenshot handler",
                                 "watch screenshots", "welcome window",
                                 "welcome show, welcomeShown true"}));
  EXPECT_EQ(steps->expiredAt, scheduler.wallNow());
  ASSERT_NE(delegate->notch(), nullptr);
  EXPECT_EQ(delegate->notch()->zones().size(), 1u);
  ASSERT_TRUE(waitForWarmUp());
  // The warm-up must run on a thread other than the test's and at nice value 10.
  EXPECT_NE(steps->warmUpThread.load(), gettid());
  EXPECT_EQ(steps->warmUpNice.load(), 10);
}

// The stored retention reaches both the tray and the expiry step, and with screenshots off the
// watcher is stopped instead of started.
TEST_F(AppDelegateTest, StoredSettingsChooseTheRetentionAndStopTheScreenshotWatcher) {
  store->set(QStringLiteral("trayRetention"), 3600);
  store->set(QStringLiteral("offerScreenshots"), false);
  launchApp();
  EXPECT_TRUE(launch.contains(QStringLiteral("retention 3600")));
  EXPECT_TRUE(launch.contains(QStringLiteral("expire 3600")));
  EXPECT_TRUE(launch.contains(QStringLiteral("stop screenshots")));
  EXPECT_FALSE(launch.contains(QStringLiteral("watch screenshots")));
}

TEST_F(AppDelegateTest, TheWelcomeWindowShowsByItselfOnlyOnTheFirstLaunch) {
  launchApp();
  ASSERT_TRUE(waitForWarmUp());
  EXPECT_TRUE(store->boolean(QStringLiteral("welcomeShown")));
  // The second launch uses the same store, where welcomeShown is now true, so the window is made
  // but not shown.
  delegate.reset();
  launch.clear();
  launchApp();
  EXPECT_TRUE(launch.contains(QStringLiteral("welcome window")));
  EXPECT_FALSE(launch.filter(QStringLiteral("welcome show")).size());
}

TEST_F(AppDelegateTest, AUnitTestHostReturnsAtOnce) {
  // Setting the variable, even to an empty value, makes the launch return before any step.
  ASSERT_EQ(setenv("XCTestConfigurationFilePath", "", 1), 0);
  launchApp();
  unsetenv("XCTestConfigurationFilePath");
  QObject anchor;
  bool turned = false;
  // The scheduler is advanced and a real 50 ms timer is allowed to fire, so any deferred launch
  // work would have had time to run.
  scheduler.advance(5);
  QTimer::singleShot(50, &anchor, [&] { turned = true; });
  ASSERT_TRUE(test::runEventsUntil([&] { return turned; }));
  EXPECT_TRUE(launch.isEmpty());
  EXPECT_EQ(delegate->notch(), nullptr);
  EXPECT_EQ(steps->warmUpThread.load(), 0);
  EXPECT_TRUE(ocrLines().isEmpty());
  EXPECT_FALSE(store->contains(QStringLiteral("welcomeShown")));
}

// The logged time is cut to whole seconds, not rounded: 1.9 gives 1, 0.4 gives 0 and 2.0 gives 2.
TEST_F(AppDelegateTest, TheWarmUpLogsWholeSecondsOnTheContinuousClock) {
  struct Case {
    double seconds;
    const char* line;
  };
  for (const Case& c : {Case{1.9, "OCR ready in 1 s"}, Case{0.4, "OCR ready in 0 s"},
                        Case{2.0, "OCR ready in 2 s"}}) {
    logs.clear();
    launchApp();
    // The warm-up's answer waits in the event queue until the events below run.
    scheduler.advance(c.seconds);
    ASSERT_TRUE(waitForWarmUp());
    EXPECT_EQ(ocrLines(), QStringList{QString::fromLatin1(c.line)}) << c.seconds;
    // Each case ends its delegate, so the next case makes a fresh launch with cleared logs.
    delegate.reset();
  }
}

TEST_F(AppDelegateTest, TheShortcutWithNoZoneDoesNothingAndDoesNotBeep) {
  // With no screens there is no zone, so the shortcut has nowhere to open the tray.
  screens.list.clear();
  launchApp();
  ASSERT_TRUE(steps->openTray);
  steps->openTray();
  run(1);
  EXPECT_EQ(beep.count, 0);
  EXPECT_TRUE(panels.empty());
}

TEST_F(AppDelegateTest, AScreenshotReachesTheZoneWhileTheControllerLivesAndIsDroppedAfter) {
  launchApp();
  ASSERT_TRUE(steps->onScreenshot);
  const ScreenshotOffer offer = ScreenshotOffer::clipboard(7);
  // The offer is sent to the zone of the only screen, whose phase turns to offer.
  steps->onScreenshot(offer);
  NotchPanelController* zone = delegate->notch()->zone(QStringLiteral("DP-1"));
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->model().phase().kind(), NotchPhase::Kind::offer);

  // The warm-up is awaited before the delegate goes, so its answer is already in by then.
  ASSERT_TRUE(waitForWarmUp());
  delegate.reset();
  logs.clear();
  // The callbacks are still held by the steps after the delegate has gone; calling them must log
  // nothing from the notch and must not beep.
  steps->onScreenshot(offer);
  steps->openTray();
  run(1);
  EXPECT_TRUE(logs.texts(QStringLiteral("notch")).isEmpty());
  EXPECT_EQ(beep.count, 0);
}

TEST_F(AppDelegateTest, SigtermEndsTheEventLoopAfterStoppingTheNotch) {
  // The quit-signal handler is installed before launch, and aboutToQuit is connected to the
  // delegate's terminate method.
  const QuitSignals quitSignals;
  launchApp();
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, delegate.get(),
                   &AppDelegate::applicationWillTerminate);
  launch.clear();
  // SIGTERM is raised on the first turn of the loop; exec must return 0, and the only step
  // recorded after the journal is cleared is stopping the notch.
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(launch, QStringList{"notch stop"});
}

}  // namespace
}  // namespace velquin
