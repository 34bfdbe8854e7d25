// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "app/core/NotchModel.h"
#include "app/platform/MotionPreference.h"
#include "app/views/NotchContentView.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/app/views/TestGeometries.h"

namespace velquin {
namespace {

// The view rendered into a transparent image, in a panel that leaves the design's
// 24 px margin beside the body and below it.
QImage render(const NotchGeometry& geometry, const NotchPhase& phase, QSize* panel = nullptr) {
  // The application must exist before the first widget is constructed.
  test::ensureApplication<QApplication>();
  NotchModel model(geometry);
  SettableMotionPreference motion;
  NotchContentView view(model, motion);
  model.setPhase(phase);
  // Jumping to the end of the phase animation makes the render show the settled look, not the
  // first frame of the morph.
  view.phaseAnimation().setCurrentTime(view.phaseAnimation().duration());
  const QSizeF content = NotchLook::of(phase.kind(), geometry).contentSize();
  // Adds 48 for the 24 px margin on both sides and 24 for the margin below only; the body is flush
  // with the top. For the hovering pill, content of 388 by 136 gives a panel of 436 by 160.
  view.resize(content.toSize() + QSize(48, 24));
  if (panel != nullptr) {
    *panel = view.size();
  }
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Only the widget and its children paint, so every pixel they leave alone stays transparent in
  // the image.
  view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  // The saved file's name holds the geometry and the phase's enum value. A later render of the
  // same case overwrites it.
  image.save(QStringLiteral(VELQUIN_BUILD_DIR "/notch-%1-%2.png")
                 .arg(geometry.kind() == NotchGeometry::Kind::hardware ? "hardware" : "pill")
                 .arg(static_cast<int>(phase.kind())));
  return image;
}

// Only an exact opaque black matches, so antialiased edges and the shadow do not count as body.
bool isOpaqueBlack(QRgb pixel) { return pixel == qRgba(0, 0, 0, 255); }

// The run of `row` the body covers at least half (the shadow alone never reaches
// half), as [first, last].
std::pair<int, int> blackRun(const QImage& image, int row) {
  // Both ends stay -1 when no pixel of the row reaches alpha 128.
  int first = -1;
  int last = -1;
  for (int x = 0; x < image.width(); ++x) {
    if (qAlpha(image.pixel(x, row)) >= 128) {
      first = first < 0 ? x : first;
      last = x;
    }
  }
  return {first, last};
}

bool fullyTransparent(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) != 0) {
        return false;
      }
    }
  }
  return true;
}

// Idle must leave every pixel fully transparent, for both geometries, with no body and no shadow.
TEST(NotchContentViewTest, IdleDrawsNothing) {
  EXPECT_TRUE(fullyTransparent(render(pillGeometry(), NotchPhase::idle())));
  EXPECT_TRUE(fullyTransparent(render(hardwareGeometry(), NotchPhase::idle())));
}

// The armed pill body runs from x 24 to 203, which is 180 wide. It is square at the top, covering
// the full width on row 0. Near its left edge, row 30 is already transparent because of the
// rounded bottom. Row 33 shows no shadow.
TEST(NotchContentViewTest, ArmedPillHasSquareTopAndRoundBottom) {
  const QImage image = render(pillGeometry(), NotchPhase::armed());
  const int left = 24;  // the body starts after the margin
  EXPECT_TRUE(isOpaqueBlack(image.pixel(left + 1, 1)));
  EXPECT_EQ(qAlpha(image.pixel(left + 1, 30)), 0);
  EXPECT_TRUE(isOpaqueBlack(image.pixel(left + 90, 16)));
  EXPECT_EQ(blackRun(image, 10), std::make_pair(left, left + 179));
  EXPECT_EQ(blackRun(image, 0), std::make_pair(left, left + 179));
  EXPECT_EQ(qAlpha(image.pixel(left + 90, 33)), 0);  // no shadow
}

// The 360 px base starts after the 24 px margin and the 14 px flare, at x 38, and ends at 397. Row
// 0 is wider because the flares reach out. The body is opaque down to row 135, and the shadow
// shows below it as partial alpha at row 140.
TEST(NotchContentViewTest, HoveringBodyHasMarginsAndAShadowBelow) {
  QSize panel;
  const QImage image = render(pillGeometry(), NotchPhase::hovering(), &panel);
  ASSERT_EQ(panel, QSize(436, 160));
  EXPECT_EQ(blackRun(image, 60), std::make_pair(38, 397));  // 360 between the flares
  EXPECT_LT(blackRun(image, 0).first, 38);                  // the flares reach out
  EXPECT_GT(blackRun(image, 0).second, 397);
  EXPECT_TRUE(isOpaqueBlack(image.pixel(218, 135)));        // 136 tall
  EXPECT_FALSE(isOpaqueBlack(image.pixel(218, 136)));
  const int below = qAlpha(image.pixel(218, 140));
  EXPECT_GT(below, 20);
  EXPECT_LT(below, 255);
  EXPECT_EQ(qAlpha(image.pixel(0, 60)), 0);
  EXPECT_EQ(qAlpha(image.pixel(435, 60)), 0);
}

// Review's 660 px base spans x 38 to 697 (24 + 673). At row 477, a pixel 2 px inside the base's
// left edge lies outside the radius-30 corner. At row 440 the same column is still inside the
// body.
TEST(NotchContentViewTest, ReviewWithoutModelIsAnEmptyBodyWithRadiusThirty) {
  const QImage image = render(pillGeometry(), NotchPhase::review());
  EXPECT_LT(blackRun(image, 0).first, 38);
  EXPECT_EQ(blackRun(image, 200), std::make_pair(38, 24 + 673));
  EXPECT_TRUE(isOpaqueBlack(image.pixel(24 + 344, 479)));
  EXPECT_FALSE(isOpaqueBlack(image.pixel(24 + 14 + 2, 477)));  // the rounded corner
  EXPECT_TRUE(isOpaqueBlack(image.pixel(24 + 14 + 2, 440)));
}

// The hardware base is 208 wide, and its 6 px flares make the content 220. The top row is
// therefore wider than row 20 but stays within 24 to 243. The panel is 268 wide, so x 134 is its
// centre, where row 0 must be opaque.
TEST(NotchContentViewTest, HardwareCollectingIsFlushWithStraightSidesAndFlares) {
  const QImage image = render(hardwareGeometry(), NotchPhase::collecting());
  const auto [first, last] = blackRun(image, 20);
  EXPECT_NEAR(last - first + 1, 208, 1);
  const auto [topFirst, topLast] = blackRun(image, 0);
  EXPECT_LT(topFirst, first);  // the 6 px flares widen the top rows
  EXPECT_GT(topLast, last);
  EXPECT_GE(topFirst, 24);
  EXPECT_LE(topLast, 24 + 219);
  EXPECT_TRUE(isOpaqueBlack(image.pixel(134, 0)));  // flush with the top
}

}  // namespace
}  // namespace velquin
