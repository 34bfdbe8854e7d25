// SPDX-License-Identifier: GPL-3.0-or-later
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/SettingsKeys.h"
#include "support/CoreTestSupport.h"
#include "support/SettingsFile.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

// Records the seconds passed on every call, so a test can see that the effect ran even when the
// value did not change.
struct RecordingRetention : RetentionTarget {
  std::vector<double> calls;
  void setRetention(double seconds) override { calls.push_back(seconds); }
};

// Logs each start and stop call in the order they arrive.
struct RecordingWatching : ScreenshotWatching {
  std::vector<std::string> calls;
  void start() override { calls.push_back("start"); }
  void stop() override { calls.push_back("stop"); }
};

// Logs register and unregister calls. When `store` is set, it also captures the login-item-set-up
// flag at the moment of registering, so a test can check that the flag was written before the
// service was called. `fail` makes both calls throw a LoginItemError with a fixed message.
struct FakeLoginItem : LoginItem {
  const SettingsStore* store = nullptr;
  bool fail = false;
  std::vector<std::string> calls;
  std::vector<bool> flagWhenRegistering;
  void registerItem() override {
    calls.push_back("register");
    // `store` stays null unless a test sets it, so the flag is captured only in the test that asks
    // for it.
    if (store) flagWhenRegistering.push_back(store->boolean(SettingsKeys::loginItemSetUp));
    if (fail) throw LoginItemError("The autostart folder is read-only.");
  }
  void unregisterItem() override {
    calls.push_back("unregister");
    if (fail) throw LoginItemError("The autostart folder is read-only.");
  }
};

// Each test gets its own settings file and three recorders. The AppSettings under test holds
// pointers to these fixture members.
class AppSettingsTest : public ::testing::Test {
 protected:
  // Makes sure a core application exists before any Qt object or QSignalSpy is created.
  void SetUp() override { test::ensureCoreApplication(); }

  // Settings read from a file holding `stored`.
  std::unique_ptr<AppSettings> settingsWith(const QJsonObject& stored) {
    // Each call rewrites the file and replaces `store`, so each loop case below reads only its own
    // object. The returned settings refer to the replaced store and must not outlive the next
    // call.
    file.write(stored);
    store = std::make_unique<SettingsStore>(file.path());
    auto settings = std::make_unique<AppSettings>(*store);
    // The hooks point at fixture members, so the effects of later setter calls land in
    // `retention`, `watching` and `loginItem`.
    settings->setRetentionTarget(&retention);
    settings->setScreenshotWatching(&watching);
    settings->setLoginItem(&loginItem);
    return settings;
  }

  test::SettingsFile file;
  std::unique_ptr<SettingsStore> store;
  RecordingRetention retention;
  RecordingWatching watching;
  FakeLoginItem loginItem;
};

TEST_F(AppSettingsTest, FreshFileGivesTheDefaults) {
  // No file is written first, so the path does not exist yet.
  store = std::make_unique<SettingsStore>(file.path());
  AppSettings settings(*store);
  EXPECT_EQ(settings.trayRetention(), TrayRetention::oneDay);
  EXPECT_FALSE(settings.saveToFolder());
  EXPECT_EQ(settings.outputFolder(), std::nullopt);
  EXPECT_TRUE(settings.customTerms().isEmpty());
  EXPECT_FALSE(settings.detectNames());
  EXPECT_TRUE(settings.offerScreenshots());
  EXPECT_EQ(settings.outputDestination(), OutputDestination::nextToOriginal());
  EXPECT_FALSE(settings.outputFolderMissing());
  // Reading the defaults must not create the file.
  EXPECT_FALSE(fs::exists(file.path())) << "reading writes nothing";
}

// Only 3600, 604800 and 86400 map to their values. Other numbers, text that is not a number, a
// missing key and a boolean all read as one day. The numeric string "3600" and 3600.9 both read as
// one hour, so text is parsed and fractions are dropped.
TEST_F(AppSettingsTest, TrayRetentionReadsThreeValuesAndOneDayForEverythingElse) {
  const std::vector<std::pair<QJsonValue, TrayRetention>> cases = {
      {3600, TrayRetention::oneHour},     {604800, TrayRetention::oneWeek},
      {86400, TrayRetention::oneDay},     {5, TrayRetention::oneDay},
      {120, TrayRetention::oneDay},       {"abc", TrayRetention::oneDay},
      {QJsonValue(), TrayRetention::oneDay}, {"3600", TrayRetention::oneHour},
      {3600.9, TrayRetention::oneHour},   {true, TrayRetention::oneDay},
  };
  for (const auto& [stored, expected] : cases) {
    QJsonObject object;
    // An undefined value means the key is left out of the file, not stored as null.
    if (!stored.isUndefined()) object.insert(SettingsKeys::trayRetention, stored);
    // The stored JSON is streamed so that a failing case names itself.
    EXPECT_EQ(settingsWith(object)->trayRetention(), expected) << QJsonDocument(object).toJson().toStdString();
  }
}

// Only false and 0 turn the offer off. A missing key, 1, 2, the text "no", true and an empty array
// all read as true.
TEST_F(AppSettingsTest, OfferScreenshotsIsFalseOnlyForAStoredFalse) {
  const std::vector<std::pair<QJsonValue, bool>> cases = {
      {QJsonValue(), true}, {false, false}, {0, false}, {1, true},
      {2, true},            {"no", true},   {true, true}, {QJsonArray{}, true},
  };
  for (const auto& [stored, expected] : cases) {
    QJsonObject object;
    if (!stored.isUndefined()) object.insert(SettingsKeys::offerScreenshots, stored);
    EXPECT_EQ(settingsWith(object)->offerScreenshots(), expected)
        << QJsonDocument(object).toJson().toStdString();
  }
}

TEST_F(AppSettingsTest, OutputFolderIsAnAbsolutePathString) {
  // A number and a relative path both read as no folder.
  EXPECT_EQ(settingsWith({{SettingsKeys::outputFolder, 42}})->outputFolder(), std::nullopt);
  EXPECT_EQ(settingsWith({{SettingsKeys::outputFolder, "relative/out"}})->outputFolder(),
            std::nullopt);
  EXPECT_EQ(settingsWith({{SettingsKeys::outputFolder, "/srv/out"}})->outputFolder(),
            fs::path("/srv/out"));
}

// A non-text item drops only itself. On load, terms are trimmed and their inner spaces collapsed,
// and the one-letter "x" is dropped. "ACME" goes as a duplicate of the earlier "acme", and the
// rest are sorted regardless of case. The file keeps the raw array until a setter writes.
TEST_F(AppSettingsTest, CustomTermsLoadCleanedWithoutRewritingTheFile) {
  EXPECT_EQ(settingsWith({{SettingsKeys::customTerms, QJsonArray{"Acme", 7}}})->customTerms(),
            QStringList({"Acme"}))
      << "an item that is not text loses only itself";
  const QJsonArray stored{"  Mario   Rossi ", "x", "acme", "ACME", "Bianchi"};
  auto settings = settingsWith({{SettingsKeys::customTerms, stored}});
  EXPECT_EQ(settings->customTerms(), QStringList({"acme", "Bianchi", "Mario Rossi"}));
  EXPECT_EQ(file.object().value(SettingsKeys::customTerms), stored);

  const QStringList assigned{"Zeta", "  spaced  "};
  // Assigned terms are stored and returned exactly as given, with no cleaning.
  settings->setCustomTerms(assigned);
  EXPECT_EQ(file.object().value(SettingsKeys::customTerms), QJsonArray({"Zeta", "  spaced  "}));
  EXPECT_EQ(settings->customTerms(), assigned);
}

// Every setter writes the file and runs its effect. Only a real change emits the signal.
TEST_F(AppSettingsTest, EveryAssignmentWritesAndRunsItsEffectButSignalsOnlyChanges) {
  auto settings = settingsWith({});
  QSignalSpy retentionSpy(settings.get(), &AppSettings::trayRetentionChanged);
  QSignalSpy offerSpy(settings.get(), &AppSettings::offerScreenshotsChanged);

  // One day is the default, so this call writes 86400 and runs the effect but emits nothing.
  settings->setTrayRetention(TrayRetention::oneDay);
  EXPECT_EQ(retention.calls, std::vector<double>{86400});
  EXPECT_EQ(retentionSpy.count(), 0);
  EXPECT_EQ(file.object().value(SettingsKeys::trayRetention), 86400);

  // Two identical calls give two effect calls but only one signal.
  settings->setTrayRetention(TrayRetention::oneHour);
  settings->setTrayRetention(TrayRetention::oneHour);
  EXPECT_EQ(retention.calls, (std::vector<double>{86400, 3600, 3600}));
  EXPECT_EQ(retentionSpy.count(), 1);
  EXPECT_EQ(file.object().value(SettingsKeys::trayRetention), 3600);

  // The offer already defaults to true, yet the watcher is still started.
  settings->setOfferScreenshots(true);
  settings->setOfferScreenshots(false);
  settings->setOfferScreenshots(false);
  EXPECT_EQ(watching.calls, (std::vector<std::string>{"start", "stop", "stop"}));
  EXPECT_EQ(offerSpy.count(), 1);
  EXPECT_EQ(file.object().value(SettingsKeys::offerScreenshots), false);

  // The spy is created here so that it counts only the detectNames changes.
  QSignalSpy namesSpy(settings.get(), &AppSettings::detectNamesChanged);
  settings->setDetectNames(false);
  EXPECT_EQ(file.object().value(SettingsKeys::detectNames), false) << "written although equal";
  EXPECT_EQ(namesSpy.count(), 0);
  settings->setDetectNames(true);
  EXPECT_EQ(namesSpy.count(), 1);
}

TEST_F(AppSettingsTest, OutputDestinationAndMissingFolder) {
  const QTemporaryDir outside;
  const fs::path folder = outside.path().toStdString();
  // This path exists but names a regular file, not a folder.
  const fs::path aFile = folder / "not-a-folder";
  std::ofstream(aFile) << "x";

  auto settings = settingsWith({{SettingsKeys::outputFolder, QString::fromStdString(folder.string())}});
  // A folder is stored but saveToFolder is still false, so copies go next to the original.
  EXPECT_EQ(settings->outputDestination(), OutputDestination::nextToOriginal());
  EXPECT_FALSE(settings->outputFolderMissing());
  settings->setSaveToFolder(true);
  EXPECT_EQ(settings->outputDestination(), OutputDestination::folder(folder));
  EXPECT_FALSE(settings->outputFolderMissing());

  settings->setOutputFolder(aFile);
  EXPECT_TRUE(settings->outputFolderMissing()) << "a path naming a file";
  settings->setOutputFolder(folder / "gone");
  EXPECT_TRUE(settings->outputFolderMissing());

  QSignalSpy folderSpy(settings.get(), &AppSettings::outputFolderChanged);
  // Clearing removes the key from the file instead of writing a null. A second clear changes
  // nothing and emits nothing.
  settings->setOutputFolder(std::nullopt);
  EXPECT_EQ(folderSpy.count(), 1);
  EXPECT_FALSE(file.object().contains(SettingsKeys::outputFolder));
  EXPECT_EQ(settings->outputDestination(), OutputDestination::nextToOriginal());
  EXPECT_FALSE(settings->outputFolderMissing());
  settings->setOutputFolder(std::nullopt);
  EXPECT_EQ(folderSpy.count(), 1);
  // A fresh AppSettings on the same store stands for the next launch.
  EXPECT_EQ(AppSettings(*store).outputFolder(), std::nullopt) << "the next launch reads none";
}

// The set-up flag is written before register is called. A failed register still counts as set up,
// so the later calls below register nothing.
TEST_F(AppSettingsTest, LoginItemIsSetUpOnceEvenWhenItFails) {
  auto settings = settingsWith({});
  loginItem.store = store.get();
  loginItem.fail = true;
  settings->setUpLoginItemOnce(*store);
  EXPECT_EQ(loginItem.calls, std::vector<std::string>{"register"});
  EXPECT_EQ(loginItem.flagWhenRegistering, std::vector<bool>{true}) << "flag written first";
  EXPECT_EQ(file.object().value(SettingsKeys::loginItemSetUp), true);

  settings->setUpLoginItemOnce(*store);
  // Reads the flag back from the file, as a new launch would.
  SettingsStore nextLaunch(file.path());
  AppSettings(nextLaunch).setUpLoginItemOnce(nextLaunch);
  EXPECT_EQ(loginItem.calls.size(), 1u);
}

// register and unregister follow the requested value. A LoginItemError reaches the caller with its
// message unchanged, and this path never writes the set-up flag.
TEST_F(AppSettingsTest, LaunchAtLoginPassesTheServiceErrorOn) {
  auto settings = settingsWith({});
  settings->setLaunchAtLogin(true);
  settings->setLaunchAtLogin(false);
  EXPECT_EQ(loginItem.calls, (std::vector<std::string>{"register", "unregister"}));
  loginItem.fail = true;
  try {
    settings->setLaunchAtLogin(true);
    FAIL() << "the error was swallowed";
  } catch (const LoginItemError& error) {
    EXPECT_STREQ(error.what(), "The autostart folder is read-only.");
  }
  EXPECT_FALSE(file.object().contains(SettingsKeys::loginItemSetUp));
}

}  // namespace
}  // namespace velquin
