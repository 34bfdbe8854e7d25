// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/startup/LaunchOptions.h"

namespace velquin {
namespace {

// Tests the launch helpers as pure functions of arguments and environment. parseCommand accepts no
// argument or exactly one option, spelled exactly, and its result's forwarded text is checked only
// when parsing succeeds; usageText must begin with the usage line and name each user option.
// platformChoice picks xcb only when both displays are non-empty and no platform is set, and
// hasDisplay accepts any non-empty display or platform variable.
TEST(LaunchOptionsTest, CommandsAndTheirForwardedTexts) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<LaunchCommand> command;
    const char* forwarded;
  };
  const Case cases[] = {
      {{}, LaunchCommand::none, "activate"},
      {{"--settings"}, LaunchCommand::settings, "settings"},
      {{"--welcome"}, LaunchCommand::welcome, "welcome"},
      {{"--check-for-updates"}, LaunchCommand::checkForUpdates, "check-for-updates"},
      {{"--quit"}, LaunchCommand::quit, "quit"},
      {{"--after-update"}, LaunchCommand::afterUpdate, "activate"},
      {{"--help"}, std::nullopt, nullptr},
      {{"settings"}, std::nullopt, nullptr},
      {{"--settings", "--quit"}, std::nullopt, nullptr},
      {{""}, std::nullopt, nullptr},
      {{"--Settings"}, std::nullopt, nullptr},
      {{"--quit="}, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    // Only the first argument labels a failure, which is enough to tell the cases apart.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    const std::optional<LaunchCommand> command = parseCommand(c.arguments);
    EXPECT_EQ(command, c.command) << shown;
    // Cases that fail to parse carry nullptr as their forwarded text, so it is compared only when
    // a command came back.
    if (command) {
      EXPECT_EQ(forwardedCommand(*command).toStdString(), c.forwarded) << shown;
    }
  }
}

TEST(LaunchOptionsTest, UsageNamesEveryUserCommand) {
  const std::string usage = usageText();
  // rfind starting at position 0 matches only at the start, so this checks that the text begins
  // with the usage line.
  EXPECT_EQ(usage.rfind("Usage: velquin", 0), 0u);
  for (const char* option : {"--settings", "--welcome", "--check-for-updates", "--quit"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(LaunchOptionsTest, XWaylandIsChosenOnlyWhenBothDisplaysAreSetAndNoPlatformIs) {
  struct Case {
    Environment environment;
    std::optional<std::string> platform;
  };
  // An empty value counts as unset, and any QT_QPA_PLATFORM value, even offscreen, leaves the
  // choice to it.
  const Case cases[] = {
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, std::nullopt},
      {{{"DISPLAY", ":0"}}, std::nullopt},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, std::nullopt},
      {{{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}}, std::nullopt},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
       std::nullopt},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}},
       std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platformChoice(c.environment), c.platform);
}

TEST(LaunchOptionsTest, ADisplayIsAPlatformOrAnX11OrWaylandDisplay) {
  EXPECT_FALSE(hasDisplay({}));
  // An empty value counts as absent for each of the three variables.
  EXPECT_FALSE(hasDisplay({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}));
  EXPECT_TRUE(hasDisplay({{"DISPLAY", ":1"}}));
  EXPECT_TRUE(hasDisplay({{"WAYLAND_DISPLAY", "wayland-0"}}));
  EXPECT_TRUE(hasDisplay({{"QT_QPA_PLATFORM", "offscreen"}}));
}

}  // namespace
}  // namespace velquin
