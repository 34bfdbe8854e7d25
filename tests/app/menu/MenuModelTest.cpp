// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "app/menu/MenuModel.h"

namespace velquin {
namespace {

// A separator row has an empty title, is disabled, has no action and no shortcut. Its last field
// is true, which is what marks it as a separator.
const MenuRow separator{{}, false, MenuAction::none, {}, true};

// The seven rows that are always present. The reveal row is enabled only when trayHasEntries is
// true, and the check row only when canCheck is true.
std::vector<MenuRow> fixedRows(bool trayHasEntries, bool canCheck) {
  return {
      {QStringLiteral("Show Last Redacted File"), trayHasEntries, MenuAction::showLastRedactedFile,
       {}, false},
      separator,
      {QStringLiteral("Settings\u2026"), true, MenuAction::settings, QStringLiteral("Ctrl+,"),
       false},
      {QStringLiteral("Welcome\u2026"), true, MenuAction::welcome, {}, false},
      {QStringLiteral("Check for Updates\u2026"), canCheck, MenuAction::checkForUpdates, {}, false},
      separator,
      {QStringLiteral("Quit Velquin"), true, MenuAction::quit, QStringLiteral("Ctrl+Q"), false},
  };
}

std::vector<MenuRow> withUpdate(const QString& title, std::vector<MenuRow> rows) {
  // A pending update puts its row and a separator above the fixed rows.
  rows.insert(rows.begin(), {{title, true, MenuAction::update, {}, false}, separator});
  return rows;
}

TEST(MenuModelTest, RowsFollowTrayAndUpdater) {
  const struct {
    const char* name;
    MenuState state;
    std::vector<MenuRow> rows;
  } cases[] = {
      {"empty tray", {true, std::nullopt, false, true}, fixedRows(false, true)},
      {"tray with entries", {false, std::nullopt, false, true}, fixedRows(true, true)},
      {"pending 2.1, ready",
       {false, QStringLiteral("2.1"), true, true},
       withUpdate(QStringLiteral("Restart to Update to 2.1"), fixedRows(true, true))},
      {"pending 2.1, not ready",
       {true, QStringLiteral("2.1"), false, true},
       withUpdate(QStringLiteral("Update to 2.1\u2026"), fixedRows(false, true))},
      {"updater cannot check", {false, std::nullopt, false, false}, fixedRows(true, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(menuRows(c.state), c.rows);
  }
}

TEST(MenuModelTest, EveryActionButQuitHasItsLogLine) {
  EXPECT_EQ(menuLogLine(MenuAction::update), QStringLiteral("Menu: Update"));
  EXPECT_EQ(menuLogLine(MenuAction::showLastRedactedFile),
            QStringLiteral("Menu: Show Last Redacted File"));
  EXPECT_EQ(menuLogLine(MenuAction::settings), QStringLiteral("Menu: Settings"));
  EXPECT_EQ(menuLogLine(MenuAction::welcome), QStringLiteral("Menu: Welcome"));
  EXPECT_EQ(menuLogLine(MenuAction::checkForUpdates), QStringLiteral("Menu: Check for Updates"));
  // Quit has no log line, so it gives nullopt rather than an empty string.
  EXPECT_EQ(menuLogLine(MenuAction::quit), std::nullopt);
}

}  // namespace
}  // namespace velquin
