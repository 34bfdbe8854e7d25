// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/welcome/WelcomeRows.h"

#include <gtest/gtest.h>

#include "support/WelcomeHarness.h"

namespace velquin {
namespace {

using test::Status;

// Rows are built from a model wired to the harness's fake services.
class WelcomeRowsTest : public ::testing::Test, public test::WelcomeHarness {};

TEST_F(WelcomeRowsTest, EveryRowStartsToDoWithItsButtonAndThreeMinusLabels) {
  WelcomeModel model(services());
  const auto specs = rows(model);
  const std::array<QString, 5> titles{"Notifications", "Launch at login", "Desktop, Documents and Downloads",
                                      "Screenshots", "Try it with a sample"};
  const std::array<QString, 5> labels{"Allow", "Turn On", "Allow", "Turn On", "Show Sample"};
  for (std::size_t index = 0; index < specs.size(); ++index) {
    const RowSpec& spec = specs[index];
    EXPECT_EQ(spec.title, titles[index]);
    EXPECT_EQ(spec.action, labels[index]);
    EXPECT_EQ(spec.icon, Glyph::circle);
    EXPECT_EQ(spec.tint, Tint::secondary);
    EXPECT_EQ(spec.accessibleName, "To do");
    EXPECT_TRUE(spec.showsButton);
    EXPECT_EQ(spec.note, std::nullopt);
    EXPECT_EQ(spec.folders.empty(), index != 2);
  }
  EXPECT_EQ(specs[1].detail, "So the notch is ready whenever your computer is.");
  EXPECT_EQ(specs[4].detail, "Show a made-up invoice in the file manager, then drag it onto the notch.");
  const std::vector<FolderLabel> minus{{"Desktop", Glyph::minus, Tint::secondary},
                                       {"Documents", Glyph::minus, Tint::secondary},
                                       {"Downloads", Glyph::minus, Tint::secondary}};
  EXPECT_EQ(specs[2].folders, minus);
}

// Denied notifications, a login item needing approval and a blocked desktop make rows 0 to 2
// blocked with a Settings note; screenshots on by default and the tried flag make rows 3 and 4
// done with no button.
TEST_F(WelcomeRowsTest, DoneRowsLoseTheirButtonAndBlockedRowsOpenSettings) {
  status_ = Status::denied;
  login_.status_ = LoginItemStatus::requiresApproval;
  store_.setBool("welcomeTriedSample", true);
  WelcomeModel model(services());
  model.refreshStatus();
  settle();
  model.setFolders({{Folder::desktop, Step::blocked},
                    {Folder::documents, Step::done},
                    {Folder::downloads, Step::done}});
  const auto specs = rows(model);
  for (std::size_t index : {0u, 1u, 2u}) {
    EXPECT_EQ(specs[index].icon, Glyph::exclamationmarkCircleFill) << index;
    EXPECT_EQ(specs[index].tint, Tint::orange);
    EXPECT_EQ(specs[index].accessibleName, "Turned off");
    EXPECT_EQ(specs[index].note, "Turned off: you can allow it in Settings.");
    EXPECT_TRUE(specs[index].showsButton);
  }
  EXPECT_EQ(specs[0].action, "Open Settings");
  EXPECT_EQ(specs[1].action, "Open Login Items");
  EXPECT_EQ(specs[2].action, "Open Settings");
  // Each folder label follows its own step: blocked gives an orange xmark and done a green
  // checkmark.
  const std::vector<FolderLabel> labels{{"Desktop", Glyph::xmark, Tint::orange},
                                        {"Documents", Glyph::checkmark, Tint::green},
                                        {"Downloads", Glyph::checkmark, Tint::green}};
  EXPECT_EQ(specs[2].folders, labels);
  for (std::size_t index : {3u, 4u}) {
    EXPECT_EQ(specs[index].icon, Glyph::checkmarkCircleFill) << index;
    EXPECT_EQ(specs[index].tint, Tint::green);
    EXPECT_EQ(specs[index].accessibleName, "Done");
    EXPECT_FALSE(specs[index].showsButton);
    EXPECT_EQ(specs[index].note, std::nullopt);
  }
}

// A missing folder makes the row missing with no button; the note lists each folder that was not
// found on its own line.
TEST_F(WelcomeRowsTest, MissingFoldersReadAsMissingWithNoButton) {
  WelcomeModel model(services());
  model.setFolders({{Folder::desktop, Step::missing},
                    {Folder::documents, Step::done},
                    {Folder::downloads, Step::done}});
  RowSpec folders = rows(model)[2];
  EXPECT_EQ(folders.step, Step::missing);
  EXPECT_EQ(folders.note, "Desktop folder not found");
  EXPECT_FALSE(folders.showsButton);
  EXPECT_EQ(folders.icon, Glyph::exclamationmarkCircleFill);
  EXPECT_EQ(folders.tint, Tint::orange);
  EXPECT_EQ(folders.accessibleName, "Not found");
  EXPECT_EQ(folders.folders[0], (FolderLabel{"Desktop", Glyph::xmark, Tint::orange}));

  model.setFolder(Folder::downloads, Step::missing);
  EXPECT_EQ(rows(model)[2].note, "Desktop folder not found\nDownloads folder not found");
  // Unreadable outranks missing for the row's step and accessible name, but the note still lists
  // every problem folder in desktop, documents, downloads order.
  model.setFolder(Folder::documents, Step::unreadable);
  folders = rows(model)[2];
  EXPECT_EQ(folders.step, Step::unreadable);
  EXPECT_EQ(folders.note, "Desktop folder not found\nDocuments folder can't be read\nDownloads folder not found");
  EXPECT_FALSE(folders.showsButton);
  EXPECT_EQ(folders.accessibleName, "Can't be read");
  EXPECT_EQ(folders.folders[1], (FolderLabel{"Documents", Glyph::xmark, Tint::orange}));
  model.setFolder(Folder::downloads, Step::blocked);  // one the user turned off turns the row to Settings
  folders = rows(model)[2];
  EXPECT_EQ(folders.step, Step::blocked);
  // Blocked outranks both, and the note is replaced by the single Settings line.
  EXPECT_EQ(folders.note, "Turned off: you can allow it in Settings.");
  EXPECT_EQ(folders.action, "Open Settings");
}

TEST_F(WelcomeRowsTest, FoldersRowFollowsTheCombinedStep) {
  WelcomeModel model(services());
  model.setFolders({{Folder::desktop, Step::done}, {Folder::documents, Step::blocked}});
  EXPECT_EQ(rows(model)[2].icon, Glyph::circle) << "a folder never asked keeps the row to do";
  EXPECT_EQ(rows(model)[2].action, "Allow");
  model.setFolder(Folder::downloads, Step::done);
  model.setFolder(Folder::documents, Step::done);
  EXPECT_EQ(rows(model)[2].icon, Glyph::checkmarkCircleFill);
  EXPECT_FALSE(rows(model)[2].showsButton);
}

}  // namespace
}  // namespace velquin
