// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "library/ocr/EngineMapping.h"

namespace velquin {
namespace {

TEST(EngineMapping, BoxesMapBackToWholeOriginalPixels) {
  struct MapCase {
    const char* name;
    EngineMapping mapping;
    QRect engineBox;
    QRectF originalPixels;
  };
  const QSize original(200, 100);
  // Turned by 90 degrees about the origin, then moved onto the canvas: original
  // (x, y) lies at engine (100 - y, x).
  const QTransform quarterTurn = QTransform().rotate(90) * QTransform::fromTranslate(100, 0);
  // toOriginal takes the engine box's left, top, right and bottom and returns fractions of the
  // original size, which the loop scales back to pixels within 1e-9. Edges widen outward to whole
  // pixels: at 2×, the box from 21 to 79 becomes 10.5 to 39.5 and is kept as 10 to 40. At 2.5×, 26
  // / 2.5 = 10.4 becomes 10 and 76 / 2.5 = 30.4 becomes 31, for a width of 21.
  const MapCase cases[] = {
      {"unscaled", EngineMapping::resampled(original, original), QRect(10, 20, 30, 10), QRectF(10, 20, 30, 10)},
      {"twice: halves", EngineMapping::resampled(original, {400, 200}), QRect(20, 40, 60, 20), QRectF(10, 20, 30, 10)},
      {"twice: odd edges widen outwards", EngineMapping::resampled(original, {400, 200}), QRect(21, 41, 58, 18),
       QRectF(10, 20, 30, 10)},
      {"2.5 times: a pixel cut in the middle is kept whole", EngineMapping::resampled(original, {500, 250}),
       QRect(26, 51, 50, 24), QRectF(10, 20, 21, 10)},
      {"uneven axes", EngineMapping::resampled(original, {300, 400}), QRect(30, 40, 30, 40), QRectF(20, 10, 20, 10)},
      {"turned a quarter", {original, quarterTurn}, QRect(70, 10, 20, 30), QRectF(10, 10, 30, 20)},
      {"a box past the image is clipped", EngineMapping::resampled(original, {400, 200}), QRect(380, 190, 40, 40),
       QRectF(190, 95, 10, 5)},
      {"a box wholly outside is empty", {original, quarterTurn}, QRect(-30, 0, 20, 10), QRectF(0, 100, 10, 0)},
      {"a part cut out of a picture enlarged twice", EngineMapping::resampled(original, {400, 200}).cropped({100, 50, 200, 100}),
       QRect(0, 0, 60, 20), QRectF(50, 25, 30, 10)},
      {"a part of a turned canvas", EngineMapping{original, quarterTurn}.cropped({60, 0, 40, 50}), QRect(10, 10, 20, 30),
       QRectF(10, 10, 30, 20)},
  };
  for (const MapCase& testCase : cases) {
    const QRect box = testCase.engineBox;
    // A cropped mapping first adds the crop's origin: box (0, 0, 60, 20) in the part at (100, 50)
    // is engine (100, 50) to (160, 70), and half of that is (50, 25, 30, 10). Results are clipped
    // to the original, so a box reaching past 200 × 100, or lying wholly below it, keeps only its
    // part inside, which may have zero height.
    const NormalizedRect mapped =
        testCase.mapping.toOriginal(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    EXPECT_NEAR(mapped.x * original.width(), testCase.originalPixels.x(), 1e-9) << testCase.name;
    EXPECT_NEAR(mapped.y * original.height(), testCase.originalPixels.y(), 1e-9) << testCase.name;
    EXPECT_NEAR(mapped.width * original.width(), testCase.originalPixels.width(), 1e-9) << testCase.name;
    EXPECT_NEAR(mapped.height * original.height(), testCase.originalPixels.height(), 1e-9) << testCase.name;
  }
}

}  // namespace
}  // namespace velquin
