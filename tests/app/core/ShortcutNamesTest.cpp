// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/core/ShortcutNames.h"
#include "support/CoreTestSupport.h"

namespace velquin {
namespace {

// openTray's raw name is "openTray", it has no default shortcut, and each call returns the same
// object.
TEST(ShortcutNames, OpenTrayHasNoDefaultShortcut) {
  test::ensureCoreApplication();
  const GlobalShortcuts::Name& name = ShortcutNames::openTray();
  EXPECT_EQ(name.rawValue(), "openTray");
  EXPECT_EQ(name.defaultShortcut(), std::nullopt);
  EXPECT_EQ(&name, &ShortcutNames::openTray());
}

}  // namespace
}  // namespace velquin
