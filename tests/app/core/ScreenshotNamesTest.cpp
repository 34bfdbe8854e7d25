// SPDX-License-Identifier: GPL-3.0-or-later
#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include "app/core/ScreenshotNames.h"

namespace velquin {
namespace {

TEST(ScreenshotNames, RecognisesTheDesktopToolsNames) {
  const ScreenshotNames::Rules rules{{"Screenshot from", "Schermata del"},
                                     {"Capture_%Y-%M-%D_%H%m%S", "shots/%D.%M.%Y %H:%m:%S"}};
  struct Row {
    QString name;
    bool matches;
  };
  const std::vector<Row> rows = {
      {"Screenshot from 2024-05-01 10-11-12.png", true},
      {"Screenshot from 2024-05-01 10-11-12-2.png", true},
      {"Screenshot from 2024-05-01 10-11-12 - 3.png", true},
      {"Screenshot from 2024-05-01 10-11-12.jpg", true},
      {"screenshot FROM 2024-05-01 10-11-12.PNG", true},
      {"Schermata del 2024-05-01 10-11-12.png", true},
      {"Screenshot_20240501_101112.png", true},
      {"screenshot_20240501_101112.jpeg", true},
      {"Capture_2024-05-01_101112.png", true},
      {"01.05.2024 10:11:12.png", true},
      {"Screenshot from 2024-05-01.png", false},
      {"Screenshots.png", false},
      {"Screenshot from 2024-05-01 10-11-12.gif", false},
      {"Screenshot from 2024-05-01 10-11-12.png.part", false},
      {"My Screenshot from 2024-05-01 10-11-12.png", false},
      {"Schermata 2024-05-01 10-11-12.png", false},
      {"Screenshot_2024050_101112.png", false},
      {"Capture_2024-05-01_1011.png", false},
      {"Screenshot at 2024-05-01 10.11.12.png", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ScreenshotNames::matches(row.name, rules), row.matches) << row.name.toStdString();
  }
}

TEST(ScreenshotNames, WithoutRulesOnlyKdeNamesMatch) {
  EXPECT_TRUE(ScreenshotNames::matches("Screenshot_20240501_101112.png", {}));
  EXPECT_FALSE(ScreenshotNames::matches("Screenshot from 2024-05-01 10-11-12.png", {}));
  EXPECT_FALSE(ScreenshotNames::matches("anything.png", {{""}, {"", "/"}}));
}

}  // namespace
}  // namespace velquin
