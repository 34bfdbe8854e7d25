// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every widget test program: the process's QApplication on the
// offscreen platform (unless the environment names another) with DejaVu fonts, so
// that text metrics do not depend on the machine's font configuration.
#include <QApplication>

#include <gtest/gtest.h>

#include "QtTestApplication.h"
#include "app/theme/Theme.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  velquin::test::ensureApplication<QApplication>();
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  velquin::setMonospaceFamily(QStringLiteral("DejaVu Sans Mono"));
  return RUN_ALL_TESTS();
}
