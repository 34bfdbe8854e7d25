// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/BoxDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velquin::Redactor {
namespace {

// A white RGB32 canvas, so every black pixel the checks find can only come from drawBoxes.
QImage whiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The blackened pixel rectangle of `image` (left, top, right, bottom, right and
// bottom excluded), found by scanning; all zeros when nothing is black.
std::array<int, 4> blackExtent(const QImage& image) {
  // Left and top start at the far edges and right and bottom at 0, so the first black pixel sets
  // all four; right stays 0 only when no pixel is black.
  int left = image.width(), top = image.height(), right = 0, bottom = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Only the red channel is tested: the boxes are pure black and the canvas is white with red
      // 255, so red 0 marks a box pixel.
      if (qRed(image.pixel(x, y)) == 0) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
      }
    }
  }
  // With no black pixel the start values would give {200, 400, 0, 0} on a 200 × 400 image, so the
  // empty case is reported as all zeros instead.
  if (right == 0) return {0, 0, 0, 0};
  return {left, top, right, bottom};
}

// One drawing case: a box in fractions of the image size and the black extent expected in pixels.
struct BoxCase {
  const char* name;
  NormalizedRect box;
  std::array<int, 4> extent;
};

// For boxes 10, 40 and 100 px thick the expected extents pad each side by 2, 6 and 15 px, so the
// padding follows the thinner side; for example, x 50..90 and y 50..60 padded by 2 gives {48, 48,
// 92, 62}.
TEST(RedactorBoxes, PadsRoundsOutwardsAndClips) {
  // A 200 × 400 image, so x fractions are pixels / 200 and y fractions pixels / 400.
  const BoxCase cases[] = {
      {"10 px high: 2 px padding", {50 / 200.0, 50 / 400.0, 40 / 200.0, 10 / 400.0},
       {48, 48, 92, 62}},
      {"100 px high and wider: 15 px padding", {20 / 200.0, 100 / 400.0, 150 / 200.0, 100 / 400.0},
       {5, 85, 185, 215}},
      {"sideways 40 x 100: padded by its 40 px thickness", {50 / 200.0, 100 / 400.0, 40 / 200.0, 100 / 400.0},
       {44, 94, 96, 206}},
      {"fractional edges round outwards", {10.5 / 200.0, 20.25 / 400.0, 5 / 200.0, 4 / 400.0},
       {8, 18, 18, 27}},
      {"top-left origin, no flip", {0.0, 0.9, 0.1, 0.05}, {0, 357, 23, 383}},
      {"clipped at the border", {0.95, 0.95, 0.2, 0.2}, {184, 374, 200, 400}},
      {"negative size is normalised", {60 / 200.0, 60 / 400.0, -10 / 200.0, -10 / 400.0},
       {48, 48, 62, 62}},
      {"outside the image draws nothing", {1.5, 1.5, 0.1, 0.1}, {0, 0, 0, 0}},
      {"not a number covers everything",
       {std::numeric_limits<double>::quiet_NaN(), 0, 0.1, 0.1}, {0, 0, 200, 400}},
      {"infinite covers everything",
       {0, 0, std::numeric_limits<double>::infinity(), 0.1}, {0, 0, 200, 400}},
  };
  for (const BoxCase& c : cases) {
    // Each case draws on a fresh canvas, and false asks for an opaque result, as
    // AlphaIsKeptOnlyWhenAsked shows.
    std::optional<QImage> boxed = drawBoxes(whiteImage(200, 400), {c.box}, false);
    ASSERT_TRUE(boxed) << c.name;
    EXPECT_EQ(blackExtent(*boxed), c.extent) << c.name;
  }
}

// Odd image sizes and fractional boxes put edges mid-pixel; every pixel must still be pure black
// or pure white, so no edge is blended.
TEST(RedactorBoxes, FillsOpaqueBlackWithoutHalfCoveredPixels) {
  std::optional<QImage> boxed =
      drawBoxes(whiteImage(97, 61), {{0.123, 0.321, 0.2571, 0.0713}, {0.6, 0.1, 0.33, 0.5}}, false);
  ASSERT_TRUE(boxed);
  EXPECT_EQ(boxed->format(), QImage::Format_RGB32);
  int black = 0;
  for (int y = 0; y < boxed->height(); ++y) {
    for (int x = 0; x < boxed->width(); ++x) {
      const QRgb pixel = boxed->pixel(x, y);
      ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255))
          << x << "," << y << " " << std::hex << pixel;
      black += pixel == qRgb(0, 0, 0);
    }
  }
  // At least one black pixel must appear, so the black-or-white check cannot pass on an untouched
  // image.
  EXPECT_GT(black, 0);
}

TEST(RedactorBoxes, AlphaIsKeptOnlyWhenAsked) {
  QImage transparent(100, 100, QImage::Format_ARGB32_Premultiplied);
  transparent.fill(Qt::transparent);
  const std::vector<NormalizedRect> boxes{{0.4, 0.4, 0.2, 0.2}};

  // With true the premultiplied ARGB format stays, the box is opaque black, and the transparency
  // outside it is kept.
  std::optional<QImage> kept = drawBoxes(transparent, boxes, true);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(kept->pixel(50, 50), qRgba(0, 0, 0, 255));
  EXPECT_EQ(qAlpha(kept->pixel(5, 5)), 0);

  // With false the result is RGB32 and the transparent pixels outside the box become white.
  std::optional<QImage> opaque = drawBoxes(transparent, boxes, false);
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->format(), QImage::Format_RGB32);
  EXPECT_EQ(opaque->pixel(50, 50), qRgb(0, 0, 0));
  EXPECT_EQ(opaque->pixel(5, 5), qRgb(255, 255, 255)) << "transparency becomes white";
}

TEST(RedactorBoxes, KeepsTheImageOutsideTheBoxes) {
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(QColor(10, 120, 230));
  // An empty box list returns the picture with its colours unchanged.
  std::optional<QImage> boxed = drawBoxes(picture, {}, false);
  ASSERT_TRUE(boxed);
  EXPECT_EQ(boxed->pixel(20, 20), qRgb(10, 120, 230));
  // A null image gives no result at all rather than an empty one.
  EXPECT_FALSE(drawBoxes(QImage(), {}, false)) << "no canvas for a null image";
}

}  // namespace
}  // namespace velquin::Redactor
