// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/UnreadRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace velquin {
namespace {

// `count` letters of `height` pixels, `width` wide and `gap` apart, from (left, top).
std::vector<QRect> letters(int count, int left, int top, int width, int height, int gap) {
  std::vector<QRect> boxes;
  // Box k starts at left + k * (width + gap), so a row spans count * (width + gap) - gap pixels.
  for (int k = 0; k < count; ++k) boxes.emplace_back(left + k * (width + gap), top, width, height);
  return boxes;
}

std::vector<QRect> joined(std::vector<std::vector<QRect>> groups) {
  std::vector<QRect> all;
  for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

TEST(UnreadRows, RowsOfTallLettersOutsideTheReadLines) {
  // Body lines read at rows 100 and 400, their letters 20 px high; each case adds
  // its own components to the body's letters.
  const std::vector<QRect> body{QRect(40, 100, 500, 24), QRect(40, 400, 500, 24)};
  // Twenty 14 x 20 letters sit inside each body line, so the body's letters are 20 px high.
  const std::vector<QRect> bodyLetters = joined({letters(20, 40, 102, 14, 20, 10), letters(20, 40, 402, 14, 20, 10)});
  struct Case {
    const char* name;
    std::vector<QRect> components;
    std::vector<QRect> readLines;
    std::vector<QRect> expected;
  };
  // Sixteen letters at a pitch of 80 px from x = 60 span 16 * 80 - 20 = 1260 px and are 90 px
  // high. The two-row case has five letters each, giving 380 px, and is expected sorted by top
  // although given bottom row first.
  const Case cases[] = {
      {"a tall row between body lines is found whole", letters(16, 60, 200, 60, 90, 20), body,
       {QRect(60, 200, 16 * 80 - 20, 90)}},
      {"two tall rows come top to bottom", joined({letters(5, 60, 600, 60, 90, 20), letters(5, 60, 200, 60, 90, 20)}),
       body, {QRect(60, 200, 380, 90), QRect(60, 600, 380, 90)}},
      {"headings read among the lines do not raise the body's height",
       letters(5, 60, 600, 60, 90, 20), {body[0], body[1], QRect(40, 250, 900, 110), QRect(40, 800, 900, 110)},
       {QRect(60, 600, 380, 90)}},
      {"letters twice the body's height are left to the body", letters(16, 60, 200, 14, 40, 10), body, {}},
      {"a tall row the engine read is not read again", letters(16, 60, 200, 60, 90, 20),
       {body[0], QRect(50, 195, 1300, 100)}, {}},
      {"two tall letters are no row", letters(2, 60, 200, 60, 90, 20), body, {}},
      {"letters far apart are no row", letters(6, 60, 200, 60, 90, 400), body, {}},
      {"letters on different rows are no row",
       {QRect(60, 200, 60, 90), QRect(140, 320, 60, 90), QRect(220, 440, 60, 90)}, body, {}},
      {"a page the engine read nothing on gives nothing", letters(16, 60, 200, 60, 90, 20), {}, {}},
  };
  for (const Case& c : cases) {
    // Every case adds its components to the body's letters, so the body height is measured the
    // same way each time.
    EXPECT_EQ(UnreadRows::rows(joined({bodyLetters, c.components}), c.readLines), c.expected) << c.name;
  }
}

TEST(UnreadRows, AtMostTheTallestRowsOfATexturedPicture) {
  const std::vector<QRect> body{QRect(0, 0, 10000, 20)};
  // A thousand 16 px letters lie along the single 20 px body line.
  std::vector<QRect> components = letters(1000, 0, 2, 8, 16, 2);
  for (int row = 0; row < 100; ++row) {
    // A hundred rows of four letters, 60 px apart, with heights cycling from 40 to 46 px.
    const int height = 40 + row % 7;
    for (const QRect& letter : letters(4, 0, 100 + row * 60, 30, height, 10)) components.push_back(letter);
  }
  const std::vector<QRect> rows = UnreadRows::rows(components, body);
  ASSERT_EQ(rows.size(), UnreadRows::kMostRows);
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_LT(rows[k - 1].top(), rows[k].top());
  // The returned rows run top to bottom and are the tallest: every kept row is at least 43 px
  // high, so the 40 to 42 px rows are dropped first.
  for (const QRect& row : rows) EXPECT_GE(row.height(), 43);
}

}  // namespace
}  // namespace velquin
