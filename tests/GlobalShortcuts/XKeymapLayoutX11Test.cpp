// SPDX-License-Identifier: GPL-3.0-or-later
// The X server's own keymap as the module's keyboard layout: read over the
// hot-key connection, read again after the server changes layout.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "GlobalShortcuts/XKeymapLayout.h"
#include "GlobalShortcuts/XcbKeyGrabber.h"
#include "support/X11Session.h"

namespace GlobalShortcuts::testing {
namespace {

class XKeymapLayoutX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "needs the suite's X server";
    ASSERT_TRUE(grabber.connected());
    QObject::connect(&grabber, &XcbKeyGrabber::keymapChanged, [this] {
      layout.invalidate();
      ++changes;
    });
  }
  void TearDown() override {
    if (haveDisplay()) runOnDisplay("setxkbmap -layout us");
  }

  // Runs setxkbmap and waits until the grabber has heard of the change.
  void setLayouts(const std::string& arguments) {
    const int before = changes;
    ASSERT_EQ(runOnDisplay("setxkbmap " + arguments), 0);
    const auto end = std::chrono::steady_clock::now() + xTimeout;
    while (changes == before && std::chrono::steady_clock::now() < end)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_GT(changes, before);
  }

  int argc = 1;
  char name[16] = "keymap-test";
  char* argv[2] = {name, nullptr};
  QCoreApplication application{argc, argv};
  XcbKeyGrabber grabber;
  XKeymapLayout layout{grabber.connection()};
  int changes = 0;
};

TEST_F(XKeymapLayoutX11Test, ReadsTheServersLayoutAndFollowsItsChanges) {
  setLayouts("-layout us");
  EXPECT_EQ(layout.character(16), U'y');
  EXPECT_EQ(layout.character(0), U'a');

  setLayouts("-layout de");
  EXPECT_EQ(layout.character(16), U'z');
  EXPECT_EQ(layout.character(27), U'ß');
  EXPECT_EQ(layout.character(41), U'ö');

  // Russian first: the ASCII-capable group is the second one.
  setLayouts("-layout ru,fr");
  EXPECT_EQ(layout.character(0), U'q');
  EXPECT_EQ(layout.character(-1), std::nullopt);
  EXPECT_EQ(layout.character(70000), std::nullopt);
}

TEST(XKeymapLayoutWithoutServerTest, ReadsAsTheUsLayout) {
  XKeymapLayout layout(nullptr);
  EXPECT_EQ(layout.character(16), U'y');
  EXPECT_EQ(layout.character(63), std::nullopt);  // Function: no key here
}

}  // namespace
}  // namespace GlobalShortcuts::testing
