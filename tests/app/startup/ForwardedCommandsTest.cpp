// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QStringList>

#include "app/core/Logger.h"
#include "app/startup/ForwardedCommands.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

// Runs each forwarded command text against recording menu actions and checks the combined order of
// "menu" log lines and actions. A known command's log line must come before its action,
// check-for-updates does nothing when checking is not allowed, quit logs nothing, and unknown or
// empty commands produce neither a line nor an action.
TEST(ForwardedCommandsTest, EachCommandRunsItsMenuItemAfterItsLogLine) {
  test::ensureApplication<QCoreApplication>();
  struct Case {
    const char* command;
    bool canCheck;
    QStringList expected;
  };
  const Case cases[] = {
      {"activate", true, {"Menu: Settings", "settings"}},
      {"settings", true, {"Menu: Settings", "settings"}},
      {"welcome", true, {"Menu: Welcome", "welcome"}},
      {"check-for-updates", true, {"Menu: Check for Updates", "check"}},
      {"check-for-updates", false, {}},
      {"quit", true, {"quit"}},
      {"reboot", true, {}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    LogCapture logs;
    QStringList journal;
    const auto record = [&](const char* what) {
      // Moving the lines logged so far into the journal before the action's name places a line
      // logged before the action ahead of it.
      for (const QString& line : logs.texts(QStringLiteral("menu"))) journal << line;
      logs.clear();
      journal << QLatin1String(what);
    };
    const MenuActions actions{
        [&] { record("settings"); },
        [&] { record("welcome"); },
        [&] { return c.canCheck; },
        [&] { record("check"); },
        [&] { record("quit"); },
    };
    runForwardedCommand(QString::fromLatin1(c.command), actions);
    // Lines logged after the last action, or with no action at all, are collected here so they
    // also count against the expected list.
    for (const QString& line : logs.texts(QStringLiteral("menu"))) journal << line;
    EXPECT_EQ(journal, c.expected) << c.command << " " << c.canCheck;
  }
}

}  // namespace
}  // namespace velquin
