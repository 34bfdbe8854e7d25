// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/GeneralSettingsModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/SettingsHarness.h"

namespace velquin {
namespace {

using std::filesystem::path;

// With no queued answer, the folder chooser counts as cancelled. It is opened with no starting
// folder, nothing is saved, and the row stays hidden.
TEST(GeneralSettingsModel, ChoosingAFolderTurnsSavingToItOnAndACancelChangesNothing) {
  test::SettingsHarness harness;
  GeneralSettingsModel& model = harness.general();
  EXPECT_FALSE(model.showsFolderRow());

  QSignalSpy changes(&model, &GeneralSettingsModel::changed);
  model.setSaveLocation(true);  // cancelled: no answer queued
  EXPECT_EQ(harness.chooserStarts.size(), 1u);
  EXPECT_EQ(harness.chooserStarts[0], std::nullopt);
  EXPECT_FALSE(model.saveLocation());
  EXPECT_FALSE(harness.settings().outputFolder().has_value());
  EXPECT_FALSE(model.showsFolderRow());
  EXPECT_GE(changes.count(), 1) << "the radio group is told to show the old choice again";

  // Queueing a path makes the next chooser return it, which saves the folder and shows the row
  // enabled. Turning saving off keeps the folder and shows the row disabled. Turning it on again
  // reuses the remembered folder without opening a chooser.
  harness.chooserAnswers.push_back(path("/data/u/Documents/Redacted"));
  model.setSaveLocation(true);
  EXPECT_TRUE(model.saveLocation());
  EXPECT_EQ(harness.settings().outputFolder(), path("/data/u/Documents/Redacted"));
  EXPECT_TRUE(model.showsFolderRow());
  EXPECT_TRUE(model.folderRowEnabled());

  model.setSaveLocation(false);
  EXPECT_EQ(harness.settings().outputFolder(), path("/data/u/Documents/Redacted"));
  EXPECT_TRUE(model.showsFolderRow());
  EXPECT_FALSE(model.folderRowEnabled());
  model.setSaveLocation(true);
  EXPECT_TRUE(model.saveLocation());
  EXPECT_EQ(harness.chooserStarts.size(), 2u) << "a remembered folder needs no chooser";

  // The chooser starts at the current folder. With no queued answer, it leaves the saved folder as
  // it was.
  model.chooseFolder();
  ASSERT_EQ(harness.chooserStarts.size(), 3u);
  EXPECT_EQ(harness.chooserStarts[2], path("/data/u/Documents/Redacted"));
  EXPECT_EQ(harness.settings().outputFolder(), path("/data/u/Documents/Redacted")) << "cancelled";
}

// By these cases the harness's home is /data/u. Only paths below it gain "~". The home itself and
// the sibling /data/u2, which shares its text prefix, are left unchanged, while the home with a
// trailing slash becomes "~/".
TEST(GeneralSettingsModel, AbbreviatedPathShortensOnlyFoldersInsideHome) {
  test::SettingsHarness harness;
  const std::pair<const char*, const char*> cases[] = {
      {"/data/u/Documents/Redacted", "~/Documents/Redacted"},
      {"/data/u", "/data/u"},
      {"/data/u2/x", "/data/u2/x"},
      {"/mnt/usb/x", "/mnt/usb/x"},
      {"/data/u/", "~/"},
  };
  for (const auto& [folder, shown] : cases) {
    EXPECT_EQ(harness.general().abbreviatedPath(folder).toStdString(), shown) << folder;
  }
}

// The version and build are shown as "version (build)", with each empty part replaced by "?".
TEST(GeneralSettingsModel, VersionStringShowsQuestionMarksForMissingParts) {
  EXPECT_EQ(test::SettingsHarness(nullptr, "1.4", "87").general().versionString(), "1.4 (87)");
  EXPECT_EQ(test::SettingsHarness(nullptr, "", "").general().versionString(), "? (?)");
  EXPECT_EQ(test::SettingsHarness(nullptr, "0.1.0", "").general().versionString(), "0.1.0 (?)");
}

// With no last check there is no text. Each case sets the backend's last check relative to the
// harness clock, then signals a finished update cycle so the model reads it again.
TEST(GeneralSettingsModel, LastCheckedOnlyWithALastCheckRelativeToNow) {
  test::SettingsHarness harness;
  EXPECT_FALSE(harness.general().lastCheckedText().has_value());
  const std::pair<double, const char*> cases[] = {
      {0, "Last checked now"},
      {2 * 3600, "Last checked 2 hours ago"},
      {86400, "Last checked yesterday"},
      {7 * 86400, "Last checked last week"},
  };
  for (const auto& [ago, text] : cases) {
    harness.backend().lastCheck = harness.now - Seconds(ago);
    harness.backend().delegate->didFinishUpdateCycle();
    EXPECT_EQ(harness.general().lastCheckedText(), QString::fromUtf8(text));
  }
}

// Both enabled and requiresApproval count as on. notRegistered and notFound count as off.
TEST(GeneralSettingsModel, LaunchAtLoginIsOnForEnabledAndRequiresApproval) {
  test::SettingsHarness harness;
  const std::pair<LoginItemStatus, bool> cases[] = {
      {LoginItemStatus::notRegistered, false},
      {LoginItemStatus::enabled, true},
      {LoginItemStatus::requiresApproval, true},
      {LoginItemStatus::notFound, false},
  };
  for (const auto& [status, on] : cases) {
    harness.fakeLogin().state = status;
    harness.general().reloadLoginStatus();
    EXPECT_EQ(harness.general().isLaunchAtLoginOn(), on) << int(status);
  }
}

// The failure text is shown after a fixed prefix, and the switch stays off. Reloading the status
// keeps the error. The second toggle succeeds here, which clears the error and turns the switch
// on.
TEST(GeneralSettingsModel, AFailedToggleShowsTheErrorAndTheStatusReadAgainUntilASuccess) {
  test::SettingsHarness harness;
  GeneralSettingsModel& model = harness.general();
  harness.fakeLogin().failWith = "Permission denied";
  model.toggleLaunchAtLogin(true);
  EXPECT_EQ(model.loginError(), QStringLiteral("Couldn't change it: Permission denied"));
  EXPECT_FALSE(model.isLaunchAtLoginOn());
  model.reloadLoginStatus();
  EXPECT_TRUE(model.loginError().has_value()) << "only the toggle clears it";
  model.toggleLaunchAtLogin(true);
  EXPECT_FALSE(model.loginError().has_value());
  EXPECT_TRUE(model.isLaunchAtLoginOn());
}

}  // namespace
}  // namespace velquin
