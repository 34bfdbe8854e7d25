// SPDX-License-Identifier: GPL-3.0-or-later
// The shared theme: fonts, colours, pill buttons, checkboxes, symbols, spinner and
// elided text.
#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/theme/Checkbox.h"
#include "app/theme/ElidedText.h"
#include "app/theme/Glyphs.h"
#include "app/theme/PillButton.h"
#include "app/theme/Spinner.h"
#include "app/theme/Theme.h"

namespace velquin {
namespace {

// The accent's red is exactly 1.0 and its RGBA is exactly (255, 91, 46).
TEST(Theme, ColoursAreExactFractionsOf255) {
  EXPECT_EQ(accentColor().redF(), 1.0f);
  EXPECT_FLOAT_EQ(accentColor().greenF(), 91.0f / 255.0f);
  EXPECT_FLOAT_EQ(accentColor().blueF(), 46.0f / 255.0f);
  EXPECT_EQ(accentColor().rgba(), qRgba(255, 91, 46, 255));
  EXPECT_EQ(inkColor().rgba(), qRgba(22, 24, 29, 255));
  // The same address on two calls shows that accentColor returns one shared object rather than a
  // new colour each time.
  EXPECT_EQ(&accentColor(), &accentColor());
  // 0.45 * 255 = 114.75, which rounds to 115.
  EXPECT_EQ(white(0.45).alpha(), qRound(0.45 * 255));
}

// Design sizes are logical pixels at 96 per inch: 13 px is 13 * 72 / 96 = 9.75 pt.
TEST(Theme, DesignFontsAreSizedInLogicalPixels) {
  const QFont regular = designFont(13);
  EXPECT_DOUBLE_EQ(regular.pointSizeF(), 13 * 72.0 / 96.0);
  EXPECT_EQ(QFontInfo(regular).pixelSize(), 13);
  // 11.5 px is 8.625 pt, exact in binary, so plain equality holds.
  EXPECT_EQ(designFont(11.5).pointSizeF(), 11.5 * 72.0 / 96.0);
  EXPECT_EQ(designFont(13, QFont::DemiBold).weight(), QFont::DemiBold);
  // The family is the one WidgetTestMain installs as the monospace design family.
  EXPECT_EQ(QFontInfo(designMonospaceFont(11)).family(), "DejaVu Sans Mono");
  EXPECT_TRUE(QFontInfo(designMonospaceFont(11)).fixedPitch());
}

// Regular pills are 30 high and add 18 on each side of the label; compact ones are 26 high and add
// 12. One pixel of slack covers rounding of the text advance.
TEST(Theme, PillButtonSizes) {
  PillButton regular("Redact", {.prominent = true, .compact = false});
  PillButton compact("Redact", {.prominent = true, .compact = true});
  EXPECT_EQ(regular.sizeHint().height(), 30);
  EXPECT_EQ(compact.sizeHint().height(), 26);
  const int regularText = QFontMetrics(designFont(13, QFont::DemiBold)).horizontalAdvance("Redact");
  const int compactText = QFontMetrics(designFont(12, QFont::DemiBold)).horizontalAdvance("Redact");
  EXPECT_NEAR(regular.sizeHint().width(), regularText + 36, 1);
  EXPECT_NEAR(compact.sizeHint().width(), compactText + 24, 1);
  // Three lines of label push the hint past the fixed 30-pixel height.
  PillButton tall("One\nTwo\nThree", {.prominent = false, .compact = false});
  EXPECT_GT(tall.sizeHint().height(), 30);
}

// Opacity is 1 at rest, 0.8 pressed and 0.4 disabled. The button stays down after
// setEnabled(false), so disabled wins over pressed.
TEST(Theme, PillButtonOpacity) {
  QWidget parent;
  auto* button = new PillButton("Redact", {.prominent = true, .compact = false}, &parent);
  EXPECT_EQ(button->drawnOpacity(), 1.0);
  button->setDown(true);
  EXPECT_EQ(button->drawnOpacity(), 0.8);
  button->setEnabled(false);
  EXPECT_EQ(button->drawnOpacity(), 0.4);
  button->setEnabled(true);
  parent.setEnabled(false);  // a disabled ancestor disables the button too
  EXPECT_EQ(button->drawnOpacity(), 0.4);
}

// Renders the widget and reads one pixel, in the widget's own coordinates.
QColor pixelOf(QWidget& widget, QPoint point) { return widget.grab().toImage().pixelColor(point); }

// One step of slack per channel absorbs rounding in blending.
void expectNear(QColor actual, QColor expected) {
  EXPECT_NEAR(actual.red(), expected.red(), 1);
  EXPECT_NEAR(actual.green(), expected.green(), 1);
  EXPECT_NEAR(actual.blue(), expected.blue(), 1);
}

// Buttons meant for the dark notch are looked at on a black window.
void paintBlack(QWidget& window) {
  // A black window with auto-fill, so translucent fills blend against black.
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::black);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
}

TEST(Theme, PillButtonColours) {
  QWidget black;
  paintBlack(black);
  auto* layout = new QVBoxLayout(&black);
  auto* prominent = new PillButton("Redact", {.prominent = true, .compact = false}, &black);
  auto* plain = new PillButton("Cancel", {.prominent = false, .compact = false}, &black);
  layout->addWidget(prominent);
  layout->addWidget(plain);
  black.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&black));
  // Six pixels in and halfway down a 30-high pill: on the fill, clear of the label.
  const QPoint inside(6, 15);
  expectNear(pixelOf(black, prominent->mapTo(&black, inside)), QColor(255, 91, 46));
  expectNear(pixelOf(black, plain->mapTo(&black, inside)), QColor(36, 36, 36));
  prominent->setDown(true);
  // Pressed at 0.8 over black: 255 * 0.8 = 204, 91 * 0.8 = 72.8 gives 73, 46 * 0.8 = 36.8 gives
  // 37.
  expectNear(pixelOf(black, prominent->mapTo(&black, inside)), QColor(204, 73, 37));
  prominent->setEnabled(false);
  // Disabled at 0.4 over black: 102, 36.4 gives 36, 18.4 gives 18.
  expectNear(pixelOf(black, prominent->mapTo(&black, inside)), QColor(102, 36, 18));
  // The label is drawn in ink on the accent fill.
  const QImage picture = prominent->grab().toImage();
  // Both loops stop at the first pixel whose red is below 120.
  bool ink = false;
  for (int x = 0; x < picture.width() && !ink; ++x) {
    for (int y = 0; y < picture.height() && !ink; ++y) ink = picture.pixelColor(x, y).red() < 120;
  }
  EXPECT_TRUE(ink);
}

// The 40-pixel box is painted at the origin of a black image, so any pixel it leaves alone reads
// black.
QImage checkbox(ReviewSelection::State state) {
  QImage image(40, 40, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  Checkbox::paint(painter, QPointF(0, 0), 40, state);
  return image;
}

TEST(Theme, CardPillsHaveTheirPaddingsAndFills) {
  QWidget black;
  paintBlack(black);
  auto* layout = new QVBoxLayout(&black);
  struct Case {
    CardPill style;
    QFont::Weight weight;
    int sides;
    QColor fill;
  };
  // Per style: label weight, padding on each side and capsule fill.
  const Case cases[] = {{CardPill::primary, QFont::DemiBold, 14, QColor(255, 255, 255)},
                        {CardPill::secondary, QFont::DemiBold, 12, QColor(41, 41, 41)},
                        {CardPill::quiet, QFont::Normal, 8, QColor(0, 0, 0)}};
  std::vector<PillButton*> buttons;
  for (const Case& c : cases) {
    buttons.push_back(new PillButton("Take More", {.card = c.style}, &black));
    layout->addWidget(buttons.back());
  }
  black.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&black));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const QFontMetricsF metrics(designFont(13, cases[i].weight));
    const QSize hint = buttons[i]->sizeHint();
    // Width is label advance plus padding on both sides; height is the font's line height plus 10.
    EXPECT_NEAR(hint.width(), metrics.horizontalAdvance("Take More") + 2 * cases[i].sides, 1) << i;
    EXPECT_NEAR(hint.height(), metrics.height() + 10, 1) << i;
    // Inside the capsule, clear of the label and of the round ends.
    const QPoint inside(hint.height() / 2 + 1, 2);
    expectNear(pixelOf(black, buttons[i]->mapTo(&black, inside)), cases[i].fill);
  }
}

TEST(Theme, CheckboxStates) {
  const QImage all = checkbox(ReviewSelection::State::all);
  const QImage some = checkbox(ReviewSelection::State::some);
  const QImage none = checkbox(ReviewSelection::State::none);
  // Filled square in accent above the middle for all and some.
  EXPECT_EQ(all.pixelColor(20, 8), accentColor());
  EXPECT_EQ(some.pixelColor(20, 8), accentColor());
  // The minus is cut out across the middle; the check mark is not there.
  EXPECT_EQ(some.pixelColor(20, 20), QColor(Qt::black));
  EXPECT_EQ(some.pixelColor(5, 20), accentColor());
  EXPECT_EQ(all.pixelColor(17, 26), QColor(Qt::black));
  // None: an empty square outlined in white at 45 %.
  EXPECT_EQ(none.pixelColor(20, 20), QColor(Qt::black));
  EXPECT_EQ(none.pixelColor(20, 8), QColor(Qt::black));
  // White at 45 % over black is 0.45 * 255 = 115 in each channel.
  EXPECT_EQ(none.pixelColor(4, 20), QColor(115, 115, 115));
}

TEST(Theme, EveryGlyphFitsItsSquare) {
  // Every glyph is drawn into a 20-unit square.
  const Glyph glyphs[] = {Glyph::checkboxAll,  Glyph::checkboxSome, Glyph::checkboxNone, Glyph::chevronDown,
                          Glyph::chevronLeft,  Glyph::chevronRight, Glyph::arrowRight,   Glyph::shieldCheck,
                          Glyph::photo,        Glyph::docRichText,  Glyph::docPlainText, Glyph::docText,
                          Glyph::tableCells,   Glyph::stackedSquares, Glyph::circle,
                          Glyph::checkmarkCircleFill, Glyph::exclamationmarkCircleFill,
                          Glyph::checkmark,    Glyph::xmark,        Glyph::minus,
                          Glyph::warningFilled, Glyph::plusOnSquares, Glyph::arrowIntoDoc,
                          Glyph::xmarkCircle,  Glyph::photoOnRect,  Glyph::cameraViewfinder};
  for (const Glyph glyph : glyphs) {
    const QPainterPath path = glyphPath(glyph, 20);
    EXPECT_FALSE(path.isEmpty()) << static_cast<int>(glyph);
    // Half a unit of room on each side allows for geometry that touches or slightly crosses the
    // square's edge.
    EXPECT_TRUE(QRectF(-0.5, -0.5, 21, 21).contains(path.boundingRect())) << static_cast<int>(glyph);
  }
  QImage turned(20, 20, QImage::Format_ARGB32);
  turned.fill(Qt::transparent);
  QPainter painter(&turned);
  // The last argument turns the glyph by 180 degrees.
  paintGlyph(painter, Glyph::chevronDown, QRectF(0, 0, 20, 20), Qt::white, 180);
  painter.end();
  // Turned by 180 degrees the chevron's tip points up: ink near the top middle.
  EXPECT_GT(turned.pixelColor(10, 7).alpha(), 128);
  EXPECT_EQ(turned.pixelColor(10, 14).alpha(), 0);
}

TEST(Theme, WarningTriangleIsYellowWithADarkMark) {
  QImage image(30, 30, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintWarningTriangle(painter, QRectF(0, 0, 30, 30));
  painter.end();
  // (8, 24) lies in the triangle's lower left, on the yellow fill; (15, 15) is the centre, on the
  // mark.
  EXPECT_EQ(image.pixelColor(8, 24), QColor(255, 204, 0));
  EXPECT_EQ(image.pixelColor(15, 15), QColor(30, 30, 30));
}

TEST(Theme, FrozenSpinnerStaysOnItsStep) {
  Spinner spinner;
  spinner.resize(40, 40);
  spinner.show();
  // The step and the picture are taken after freezing, so any later change would come from the
  // timer.
  spinner.setFrozen(true);
  const int step = spinner.step();
  const QImage before = spinner.grab().toImage();
  QTest::qWait(200);  // longer than two steps: a running spinner would have moved
  EXPECT_EQ(spinner.step(), step);
  EXPECT_EQ(spinner.grab().toImage(), before);
  spinner.setFrozen(false);
  // Once thawed, the spinner must move on within five seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return spinner.step() != step; }, 5000));
}

TEST(Theme, ElidedTextKeepsBothEnds) {
  const QFont font = designFont(11);
  QString text = QStringLiteral("Left out: ");
  // Thirty file names make the text far longer than two lines of 300 px.
  for (int index = 0; index < 30; ++index) text += QStringLiteral("file-%1.zip, ").arg(index);
  text += QStringLiteral("last.zip");
  const QStringList two = elidedLines(text, font, 300, 2);
  ASSERT_EQ(two.size(), 2);
  EXPECT_TRUE(two.front().startsWith("Left out: file-0.zip"));
  EXPECT_TRUE(two.back().endsWith("last.zip"));
  // U+2026, the horizontal ellipsis, marks where the middle was cut out.
  EXPECT_TRUE(two.join("").contains(QChar(0x2026)));
  // Half a pixel of slack covers fractional advances.
  for (const QString& line : two) EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), 300.5);
  // Text that fits comes back as one line, unchanged.
  EXPECT_EQ(elidedLines("short", font, 300, 2), QStringList{"short"});
  const QStringList one = elidedLines(text, font, 200, 1);
  ASSERT_EQ(one.size(), 1);
  EXPECT_TRUE(one.front().startsWith("Left out:"));
  EXPECT_TRUE(one.front().endsWith("last.zip"));
}

}  // namespace
}  // namespace velquin
