// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "support/CoreTestSupport.h"

namespace velquin {
namespace {

// The core's tests run as the program runs without a display.
TEST(CoreEnvironment, NoDisplayAndNoPlatformPlugin) {
  test::ensureCoreApplication();
  EXPECT_TRUE(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
  EXPECT_TRUE(qEnvironmentVariableIsEmpty("DISPLAY"));
  EXPECT_TRUE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
  EXPECT_EQ(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
}

}  // namespace
}  // namespace velquin
