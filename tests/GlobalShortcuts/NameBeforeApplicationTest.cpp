// SPDX-License-Identifier: GPL-3.0-or-later
// A name made by a static initialiser, before any application object exists.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>

#include "GlobalShortcuts/GlobalShortcuts.h"
#include "support/ShortcutTestSupport.h"

namespace GlobalShortcuts {
namespace {

const Name early(QStringLiteral("openTray"));

TEST(NameBeforeApplicationTest, MenusAreTrackedOnceTheApplicationExists) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(early.rawValue(), QStringLiteral("openTray"));
  testing::application();
  onKeyDown(early, [] {});  // the first use after the application exists
  QMenu menu;
  menu.addAction(QStringLiteral("Quit"));
  menu.popup(QPoint(10, 10));
  EXPECT_TRUE(isMenuOpen());
  menu.hide();
  EXPECT_FALSE(isMenuOpen());
  removeAllHandlers();
}

}  // namespace
}  // namespace GlobalShortcuts
