// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPainterPath>
#include <QPointF>

#include <gtest/gtest.h>

#include <vector>

#include "app/views/NotchShape.h"

namespace velquin {
namespace {

// One drawing step of a path: a line to `end`, or a quadratic curve to `end` with
// `control` (recovered from the cubic Qt stores: c1 = p0 + 2/3 (control - p0)).
struct Step {
  bool curve;
  QPointF control;
  QPointF end;
};

std::vector<Step> stepsOf(const QPainterPath& path) {
  std::vector<Step> steps;
  QPointF current(path.elementAt(0).x, path.elementAt(0).y);
  for (int i = 1; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isCurveTo()) {
      const QPointF c1(e.x, e.y);
      const QPointF end(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
      const QPointF control = current + (c1 - current) * 1.5;
      const QPointF c2(path.elementAt(i + 1).x, path.elementAt(i + 1).y);
      EXPECT_NEAR((end + (control - end) * (2.0 / 3)).x(), c2.x(), 1e-9) << "not quadratic";
      EXPECT_NEAR((end + (control - end) * (2.0 / 3)).y(), c2.y(), 1e-9) << "not quadratic";
      steps.push_back({true, control, end});
      current = end;
      i += 2;
    } else {
      current = QPointF(e.x, e.y);
      steps.push_back({false, {}, current});
    }
  }
  return steps;
}

struct ShapeCase {
  const char* name;
  QRectF rect;
  double flare;
  double bottom;
  double expectedFlare;
  double expectedBottom;
};

TEST(NotchShapeTest, RadiiAreClampedInOrderAndNeverNegative) {
  const ShapeCase cases[] = {
      {"ordinary", {0, 0, 388, 136}, 14, 26, 14, 26},
      {"narrow, W < 4 flare", {0, 0, 40, 100}, 14, 26, 10, 10},
      {"flat", {0, 0, 300, 10}, 14, 26, 5, 5},
      {"bottom larger than the room", {0, 0, 100, 40}, 14, 100, 14, 26},
      {"empty", {0, 0, 0, 0}, 14, 26, 0, 0},
      {"negative size", {0, 0, -10, -10}, 14, 26, 0, 0},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NotchShape::Radii radii = NotchShape::radii(c.rect, c.flare, c.bottom);
    EXPECT_DOUBLE_EQ(radii.flare, c.expectedFlare);
    EXPECT_DOUBLE_EQ(radii.bottom, c.expectedBottom);
    EXPECT_GE(radii.flare, 0);
    EXPECT_GE(radii.bottom, 0);
  }
}

TEST(NotchShapeTest, PathRunsThroughFlaresSidesAndBottomCorners) {
  const QRectF rect(10, 0, 388, 136);  // minX 10, maxX 398, maxY 136
  const std::vector<Step> expected = {
      {true, {24, 0}, {24, 14}},       // left flare, concave
      {false, {}, {24, 110}},          // down the left side
      {true, {24, 136}, {50, 136}},    // bottom-left corner
      {false, {}, {358, 136}},         // bottom edge
      {true, {384, 136}, {384, 110}},  // bottom-right corner
      {false, {}, {384, 14}},          // up the right side
      {true, {384, 0}, {398, 0}},      // right flare
      {false, {}, {10, 0}},            // closed along the top edge
  };
  const QPainterPath path = NotchShape::path(rect, 14, 26);
  EXPECT_EQ(QPointF(path.elementAt(0).x, path.elementAt(0).y), QPointF(10, 0));
  const std::vector<Step> steps = stepsOf(path);
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].curve, expected[i].curve);
    EXPECT_NEAR(steps[i].end.x(), expected[i].end.x(), 1e-9);
    EXPECT_NEAR(steps[i].end.y(), expected[i].end.y(), 1e-9);
    if (expected[i].curve) {
      EXPECT_NEAR(steps[i].control.x(), expected[i].control.x(), 1e-9);
      EXPECT_NEAR(steps[i].control.y(), expected[i].control.y(), 1e-9);
    }
  }
  // The flares are concave: the body reaches the top edge wider than its sides.
  EXPECT_TRUE(path.contains(QPointF(199, 68)));
  EXPECT_FALSE(path.contains(QPointF(12, 10)));  // outside the left flare
  EXPECT_FALSE(path.contains(QPointF(26, 134)));  // cut off by the bottom-left corner
  EXPECT_TRUE(path.contains(QPointF(22, 1)));     // inside the flare near the top edge
}

TEST(NotchShapeTest, EmptyRectangleGivesAnEmptyShape) {
  const QPainterPath path = NotchShape::path(QRectF(), 14, 26);
  EXPECT_TRUE(path.boundingRect().isEmpty());
}

}  // namespace
}  // namespace velquin
