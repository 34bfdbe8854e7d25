// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "library/ocr/EngineImage.h"
#include "library/ocr/TextSkew.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

// Ten lines of text drawn level, then the whole page turned by `degrees`
// (positive: the lines fall to the right).
QImage turnedPage(double degrees) {
  // Long lines of letters and digit groups give the measurement many aligned components on every
  // line.
  QStringList lines;
  for (int line = 0; line < 10; ++line) lines << QStringLiteral("Riga %1: IBAN IT60 X054 2811 1010 0000 0123 456").arg(line);
  const QImage level = testing::drawText({700, 460}, lines, 14);
  // Filled white first, so the corners uncovered by the rotation read as paper, not ink.
  QImage turned(level.size(), QImage::Format_RGB32);
  turned.fill(Qt::white);
  QPainter painter(&turned);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Translate, rotate, translate back: the page turns about its centre rather than its top-left
  // corner.
  painter.translate(level.width() / 2.0, level.height() / 2.0);
  painter.rotate(degrees);
  painter.translate(-level.width() / 2.0, -level.height() / 2.0);
  painter.drawImage(0, 0, level);
  return turned;
}

TEST(TextSkew, AngleOfTurnedText) {
  struct SkewCase {
    double turned;
    double found;
  };
  // The last two cases expect slants of 0.2 and -0.1 degrees to be reported as level.
  const SkewCase cases[] = {{0.0, 0.0}, {1.5, 1.5}, {-2.0, -2.0}, {4.0, 4.0}, {0.2, 0.0}, {-0.1, 0.0}};
  for (const SkewCase& testCase : cases) {
    EXPECT_NEAR(TextSkew::angleOf(EngineImage::prepare(turnedPage(testCase.turned))), testCase.found, 0.15)
        << testCase.turned;
  }
  // Sideways, a slant just under the threshold may measure just over it.
  for (const SkewCase& testCase : cases) {
    if (testCase.found == 0.0 && testCase.turned != 0.0) continue;
    // The same page stored a quarter turn either way must give the same slant, so the angle is
    // measured along the text lines whichever way they run.
    for (int sideways : {90, 270}) {
      const QImage stored = turnedPage(testCase.turned).transformed(QTransform().rotate(sideways));
      EXPECT_NEAR(TextSkew::angleOf(EngineImage::prepare(stored)), testCase.found, 0.15)
          << testCase.turned << " stored at " << sideways;
    }
  }
  QImage blank(200, 100, QImage::Format_Grayscale8);
  blank.fill(255);
  // A picture without ink reports exactly zero.
  EXPECT_EQ(TextSkew::angleOf(blank), 0.0);
}

// `picture` darkened to `darkest` of its light beyond a straight edge that
// leans by `edgeDegrees` from the vertical, softened over `soft` pixels.
QImage shadowed(QImage picture, double edgeDegrees, double darkest, double soft) {
  // The edge moves right by tan(edgeDegrees) pixels per row, starting at 45% of the width on the
  // top row.
  const double lean = std::tan(edgeDegrees * M_PI / 180.0);
  for (int y = 0; y < picture.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const double edge = picture.width() * 0.45 + lean * y;
    for (int x = 0; x < picture.width(); ++x) {
      // The clamp ramps from 0 to 1 over `soft` pixels centred on the edge, so light falls from 1
      // to `darkest`. On the edge itself, with darkest 0.45, light is 0.725.
      const double light = 1.0 - (1.0 - darkest) * std::clamp((x - edge) / soft + 0.5, 0.0, 1.0);
      row[x] = qRgb(static_cast<int>(qRed(row[x]) * light), static_cast<int>(qGreen(row[x]) * light),
                    static_cast<int>(qBlue(row[x]) * light));
    }
  }
  return picture;
}

TEST(TextSkew, TheSlantComesFromTheTextNeverFromAShadow) {
  struct ShadowCase {
    const char* name;
    QImage picture;
    double found;
  };
  // Each shadow edge leans differently from its text, so a measure that followed the shadow would
  // miss the expected angle.
  const ShadowCase cases[] = {
      {"text turned 3 degrees under a soft shadow leaning 12 degrees", shadowed(turnedPage(3.0), 12.0, 0.45, 120), 3.0},
      {"text turned -4 degrees under a sharp shadow leaning -8 degrees", shadowed(turnedPage(-4.0), -8.0, 0.5, 4), -4.0},
      {"level text under a shadow leaning 4 degrees", shadowed(turnedPage(0.0), 4.0, 0.45, 40), 0.0},
      {"level text under a sharp shadow leaning -3 degrees", shadowed(turnedPage(0.0), -3.0, 0.4, 4), 0.0},
  };
  for (const ShadowCase& testCase : cases) {
    EXPECT_NEAR(TextSkew::angleOf(EngineImage::prepare(testCase.picture)), testCase.found, 0.15) << testCase.name;
  }
  // A surface that covers most of the picture is never measured as ink.
  QImage dense(400, 300, QImage::Format_Grayscale8);
  dense.fill(255);
  for (int y = 0; y < dense.height(); ++y) {
    for (int x = 0; x < dense.width(); ++x) {
      // Everything below a line rising 3 degrees from y = 40 is dark, which fills most of the
      // picture.
      if (y > 40 + x * std::tan(3.0 * M_PI / 180.0)) dense.scanLine(y)[x] = 40;
    }
  }
  EXPECT_EQ(TextSkew::angleOf(dense), 0.0);
}

TEST(TextSkew, UprightImageAndItsTransformAgree) {
  QImage grey(300, 100, QImage::Format_Grayscale8);
  grey.fill(255);
  for (int y = 40; y < 50; ++y) {
    for (int x = 200; x < 210; ++x) grey.scanLine(y)[x] = 0;
  }
  // A 3 degree turn enlarges the canvas so the turned page's corners still fit.
  const TextSkew::Upright upright = TextSkew::upright(grey, 3.0);
  EXPECT_GT(upright.image.width(), grey.width());
  EXPECT_GT(upright.image.height(), grey.height());
  // toUpright carries a point of the source picture, here the centre of the dark block at (205,
  // 45), to where it lands in the turned image.
  const QPointF mark = upright.toUpright.map(QPointF(205, 45));
  EXPECT_LT(qGray(upright.image.pixel(mark.toPoint())), 64);
  EXPECT_EQ(qGray(upright.image.pixel(1, 1)), 255);  // the canvas outside the page is white
}

}  // namespace
}  // namespace velquin
