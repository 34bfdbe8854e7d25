// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>

#include "library/ocr/QuarterTurns.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

// A 40 x 30 picture with one dark pixel block at (5..8, 10..11).
QImage marked() {
  // RGB32 filled white, so the 4 x 2 block is the only ink darkExtent can find.
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 10; y < 12; ++y) {
    for (int x = 5; x < 9; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
  }
  return image;
}

// Unites a 1 x 1 rectangle for every pixel whose grey level is under 128. A default QRect is null,
// so the first union yields that pixel, and a picture without ink gives a null rectangle.
QRect darkExtent(const QImage& image) {
  QRect extent;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) extent |= QRect(x, y, 1, 1);
    }
  }
  return extent;
}

TEST(QuarterTurns, BoxesPartsAndPicturesTurnAlike) {
  testing::ensureGuiApplication();
  const QImage stored = marked();
  // The block in fractions of the stored size: x = 5/40 = 0.125, y = 10/30, width = 4/40 = 0.1,
  // height = 2/30.
  const NormalizedRect mark{5 / 40.0, 10 / 30.0, 4 / 40.0, 2 / 30.0};
  // -90 and 450 lie outside 0..359. The reference picture is turned by the normalised angle, while
  // the QuarterTurns calls get the raw degrees.
  for (int degrees : {0, 90, 180, 270, -90, 450}) {
    SCOPED_TRACE(degrees);
    const int turn = QuarterTurns::normalised(degrees);
    const QImage upright = stored.transformed(QTransform().rotate(turn));
    ASSERT_EQ(upright.size(), QuarterTurns::uprightSize(stored.size(), degrees));
    const QRect ink = darkExtent(upright);
    const NormalizedRect box = QuarterTurns::turnedBox(mark, degrees);
    EXPECT_NEAR(box.x * upright.width(), ink.x(), 1e-9);
    EXPECT_NEAR(box.y * upright.height(), ink.y(), 1e-9);
    EXPECT_NEAR(box.width * upright.width(), ink.width(), 1e-9);
    EXPECT_NEAR(box.height * upright.height(), ink.height(), 1e-9);
    // Turning by the rest of a full turn, e.g. 270 after 90, must bring the box back to the mark.
    const NormalizedRect back = QuarterTurns::turnedBox(box, 360 - turn);
    EXPECT_NEAR(back.x, mark.x, 1e-12);
    EXPECT_NEAR(back.y, mark.y, 1e-12);

    // A part of the upright view around the ink, cut from the stored picture.
    const QRect around = ink.adjusted(-2, -1, 3, 2);
    // For 90 and 270 the stored area has its width and height swapped.
    EXPECT_EQ(QuarterTurns::storedRect(around, stored.size(), degrees).size(),
              turn % 180 == 0 ? around.size() : around.size().transposed());
    const QImage part = QuarterTurns::uprightPart(stored, around, degrees);
    ASSERT_EQ(part.size(), around.size());
    EXPECT_EQ(part, upright.copy(around));
  }
  // A rectangle lying wholly outside the picture gives a null part.
  EXPECT_TRUE(QuarterTurns::uprightPart(stored, QRect(100, 100, 5, 5), 90).isNull());
}

}  // namespace
}  // namespace velquin
