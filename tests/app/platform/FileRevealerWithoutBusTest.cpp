// SPDX-License-Identifier: GPL-3.0-or-later
// A program of its own: the session bus it names does not exist, and Qt keeps the
// first session-bus connection of a process for good.
#include <QStringList>

#include <gtest/gtest.h>

#include "app/platform/FileRevealer.h"
#include "tests/app/support/FakeXdgOpen.h"
#include "tests/app/support/QtTestApplication.h"

namespace velquin {
namespace {

TEST(PlatformRevealWithoutBus, OpensTheFolderWhenThereIsNoSessionBus) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velquin-test-bus");
  test::ensureGuiApplication();
  test::FakeXdgOpen xdgOpen;
  DesktopFileRevealer revealer;
  revealer.reveal({"/tmp/no bus/copy_r.png"});
  ASSERT_TRUE(test::runEventsUntil([&] { return !xdgOpen.openedPaths().isEmpty(); }));
  EXPECT_EQ(xdgOpen.openedPaths(), QStringList{"/tmp/no bus"});
}

}  // namespace
}  // namespace velquin
