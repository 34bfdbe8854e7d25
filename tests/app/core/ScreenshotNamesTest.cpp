// SPDX-License-Identifier: GPL-3.0-or-later
#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include "app/core/ScreenshotNames.h"

namespace velquin {
namespace {

// The first list adds titles in the "Title YYYY-MM-DD HH-MM-SS" form and the second adds templates
// with placeholders. The third adds titles in the "Title_YYYY-MM-DD_HH-MM-SS" form, as the rows
// below show.
TEST(ScreenshotNames, RecognisesTheDesktopToolsNames) {
  const ScreenshotNames::Rules rules{{"Screenshot from", "Schermata del"},
                                     {"Capture_%Y-%M-%D_%H%m%S", "shots/%D.%M.%Y %H:%m:%S",
                                      "Shot_<yyyy><MM><dd>-<hh><mm><ss>_<title>", "Window_%T_%d"},
                                     {"Bildschirmfoto"}};
  struct Row {
    QString name;
    bool matches;
  };
  // Case is ignored in the title and the extension. Only png, jpg and jpeg are accepted, and a
  // trailing number suffix is allowed. The whole name must fit, so a leading word, a missing time,
  // a gif, a .part suffix or a short date all fail. A template with a folder part matches on its
  // file-name part, as the "01.05.2024 10:11:12.png" row shows.
  const std::vector<Row> rows = {
      // GNOME Shell and GNOME Screenshot
      {"Screenshot from 2024-05-01 10-11-12.png", true},
      {"Screenshot From 2026-12-13 11-10-00.png", true},
      {"Screenshot from 2024-05-01 10-11-12-2.png", true},
      {"Screenshot from 2024-05-01 10-11-12 - 3.png", true},
      {"Screenshot from 2024-05-01 10-11-12.jpg", true},
      {"screenshot FROM 2024-05-01 10-11-12.PNG", true},
      {"Schermata del 2024-05-01 10-11-12.png", true},
      // KDE Spectacle, default and configured templates
      {"Screenshot_20240501_101112.png", true},
      {"screenshot_20240501_101112.jpeg", true},
      {"Screenshot_20261213_112000-1.png", true},
      {"Capture_2024-05-01_101112.png", true},
      {"01.05.2024 10:11:12.png", true},
      {"Shot_20261213-112000_Terminal.png", true},
      {"Window_Konsole_3.png", true},
      // Xfce Screenshooter, default and configured titles
      {"Screenshot_2026-12-13_11-20-00.png", true},
      {"Screenshot_2026-12-13_11-20-00-1.png", true},
      {"Bildschirmfoto_2026-12-13_11-20-00.jpg", true},
      // scrot
      {"2026-12-13-112100_1920x1080_scrot.png", true},
      {"2026-12-13-112100_1920x1080_scrot_000.png", true},
      // Flameshot, maim and shutter timestamps
      {"2026-12-13_11-21-00.png", true},
      {"2026-12-13_11-21.png", true},
      {"2026-12-13_11-21-00_1.png", true},
      {"2026-12-13-112100.png", true},
      {"2026-12-13_11-21-00.jpg", true},
      {"2026-12-13_11-21.JPEG", true},
      // near misses
      {"holiday.png", false},
      {"Screenshot from 2024-05-01.png", false},
      {"Screenshots.png", false},
      {"Screenshot from 2024-05-01 10-11-12.gif", false},
      {"Screenshot from 2024-05-01 10-11-12.png.part", false},
      {"My Screenshot from 2024-05-01 10-11-12.png", false},
      {"Schermata 2024-05-01 10-11-12.png", false},
      {"Screenshot_2024050_101112.png", false},
      {"Capture_2024-05-01_1011.png", false},
      {"Screenshot at 2024-05-01 10.11.12.png", false},
      {"Screenshot_2026-12-13_11-20.png", false},
      {"Photo_2026-12-13_11-20-00.png", false},
      {"2026-12-13.png", false},
      {"20261213_112100.png", false},
      {"IMG_20261213_112100.jpg", false},
      {"2026-12-13-112100_scrot.png", false},
  };
  // The name is streamed into the failure message so a mismatch names its row.
  for (const Row& row : rows) {
    EXPECT_EQ(ScreenshotNames::matches(row.name, rules), row.matches) << row.name.toStdString();
  }
}

// With empty rules, the built-in English titles and the bare timestamp forms still match, but a
// title known only through rules does not. Rules made of empty strings or a lone slash do not make
// an arbitrary name match.
TEST(ScreenshotNames, WithoutRulesTheToolsEnglishDefaultsMatch) {
  for (const char* name : {"Screenshot from 2024-05-01 10-11-12.png", "Screenshot_20240501_101112.png",
                           "Screenshot_2026-12-13_11-20-00.png", "2026-12-13_11-21-00.png",
                           "2026-12-13-112100_1920x1080_scrot.png"}) {
    EXPECT_TRUE(ScreenshotNames::matches(name, {})) << name;
  }
  EXPECT_FALSE(ScreenshotNames::matches("Schermata del 2024-05-01 10-11-12.png", {}));
  EXPECT_FALSE(ScreenshotNames::matches("anything.png", {{""}, {"", "/"}, {""}}));
}

}  // namespace
}  // namespace velquin
