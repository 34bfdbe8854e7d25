// SPDX-License-Identifier: GPL-3.0-or-later
// The pure parts of the previews: text layout and marks, and the finding box frame.
#include <gtest/gtest.h>

#include "ReviewFixtures.h"
#include "app/review/FindingBox.h"
#include "app/review/TextMarks.h"

namespace velquin {
namespace {

using testing::finding;

// Builds a page with ids 0, 1, 2… given to the findings in the order passed, so a test's predicate
// can pick findings by position. The ids are written into the by-value copy before it is moved
// into the page.
AnalyzedPage textPage(const QString& text, std::vector<Finding> findings) {
  AnalyzedPage page;
  page.text = text;
  std::int64_t id = 0;
  for (Finding& found : findings) found.id = id++;
  page.findings = std::move(findings);
  return page;
}

// Predicate that ticks every finding.
bool allSelected(const Finding&) { return true; }

// A 25000-character text against a limit of 20000 keeps the first 20000 characters and gets the
// ellipsis note, which names the limit as "20k". A text of exactly 20000 characters is not cut, so
// it gets no note.
TEST(ReviewTextMarks, CutAtTheLimitWithNote) {
  const QString text = QString(25000, QChar('a'));
  const MarkPlan plan = markPlan(textPage(text, {}), 20000, false, allSelected);
  EXPECT_EQ(plan.layout.text.size(), 20000);
  EXPECT_EQ(plan.note, QStringLiteral("\n\n\u2026 preview shows the first 20k characters"));

  const MarkPlan exact = markPlan(textPage(QString(20000, QChar('a')), {}), 20000, false, allSelected);
  EXPECT_EQ(exact.layout.text.size(), 20000);
  EXPECT_EQ(exact.note, std::nullopt);
}

// With a limit of 20000, atCut covers 19990..20000 and ends exactly at the cut, so it is marked.
// pastCut covers 19991..20001 and is dropped. early has id 0, and the predicate unticks it, so it
// is still marked but with false as its third field.
TEST(ReviewTextMarks, FindingsEndingAfterTheCutAreNotMarked) {
  QString text = QString(25000, QChar('a'));
  Finding atCut = finding(DetectionCategory::email, QString(10, QChar('a')), 19990);
  Finding pastCut = finding(DetectionCategory::email, QString(10, QChar('a')), 19991);
  Finding early = finding(DetectionCategory::email, QString(4, QChar('a')), 3);
  const MarkPlan plan = markPlan(textPage(text, {early, atCut, pastCut}), 20000, false,
                                 [](const Finding& found) { return found.id != 0; });
  ASSERT_EQ(plan.marks.size(), 2u);
  EXPECT_EQ(plan.marks[0], (TextMark{3, 7, false}));
  EXPECT_EQ(plan.marks[1], (TextMark{19990, 20000, true}));
}

// Tabs become column marks only when the last argument is true. Each tab becomes the
// five-character kColumnMark, so every later offset moves right by 4 for each tab before it.
TEST(ReviewTextMarks, SpreadsheetTabsBecomeColumnMarksAndShiftFindings) {
  const QString iban = QStringLiteral("IT60X0542811101000000123456");
  const QString text = QStringLiteral("Name\t") + iban + QStringLiteral("\nIBAN\tTotal\t") + iban;
  const Finding first = finding(DetectionCategory::iban, iban, 5);
  const Finding second = finding(DetectionCategory::iban, iban, text.size() - iban.size());
  const Finding atStart = finding(DetectionCategory::personName, QStringLiteral("Name"), 0);
  const MarkPlan plan = markPlan(textPage(text, {atStart, first, second}), 20000, true, allSelected);

  // tabs holds offsets in the input: "Name" ends at 4; the 27-character IBAN brings the newline to
  // 32, "IBAN" to 33..36, the second tab to 37, "Total" to 38..42, and the third tab to 43.
  EXPECT_EQ(plan.layout.tabs, (std::vector<qsizetype>{4, 37, 43}));
  EXPECT_EQ(plan.layout.text, QStringLiteral("Name  \u2502  ") + iban + QStringLiteral("\nIBAN  \u2502  Total  \u2502  ") + iban);
  ASSERT_EQ(plan.marks.size(), 3u);
  EXPECT_EQ(plan.marks[0], (TextMark{0, 4, true}));
  // The first IBAN starts at 5 in the input and one tab precedes it, so it moves to 5 + 4 = 9. The
  // finding at offset 0 lies before any tab and does not move.
  EXPECT_EQ(plan.marks[1], (TextMark{9, 9 + iban.size(), true}));
  // The second IBAN has all three tabs before it, so only its text is checked at the shifted
  // place, not its offsets.
  EXPECT_EQ(plan.layout.text.mid(plan.marks[2].start, plan.marks[2].end - plan.marks[2].start), iban);
  // columnMarks gives a start and length for each inserted mark, one per recorded tab.
  const auto columns = plan.layout.columnMarks();
  ASSERT_EQ(columns.size(), 3u);
  for (const auto& [start, length] : columns) EXPECT_EQ(plan.layout.text.mid(start, length), kColumnMark);
}

// Without the spreadsheet flag the text keeps its tab characters and no tab offsets are recorded.
TEST(ReviewTextMarks, OtherKindsKeepTabs) {
  const TextLayout layout = buildLayout(QStringLiteral("a\tb"), false);
  EXPECT_EQ(layout.text, QStringLiteral("a\tb"));
  EXPECT_TRUE(layout.tabs.empty());
}

// Neither range fits the six-character text: {5, 2} ends before it starts and {-3, 1} begins
// before the text. Both give no mark rather than a clamped one.
TEST(ReviewTextMarks, RangesOutsideTheTextAreSkipped) {
  Finding inverted = finding(DetectionCategory::email, "x", 0);
  inverted.detection.utf16Range = {5, 2};
  Finding negative = finding(DetectionCategory::email, "x", 0);
  negative.detection.utf16Range = {-3, 1};
  const MarkPlan plan = markPlan(textPage(QStringLiteral("abcdef"), {inverted, negative}), 20000, false, allSelected);
  EXPECT_TRUE(plan.marks.empty());
}

// Only a carriage return that directly precedes a line feed becomes a space. A lone \r, a lone \n
// and U+2028 are left as they are, and the length does not change, so every character keeps its
// offset.
TEST(ReviewTextMarks, DisplayTextTurnsTheCarriageReturnOfEachCrlfIntoASpace) {
  EXPECT_EQ(displayText(QStringLiteral("a\r\nb\rc\nd\u2028e\r\n")), QStringLiteral("a \nb\rc\nd\u2028e \n"));
}

// Worked case: {0.1, 0.2, 0.5, 0.1} on 400×300 scales to x 40, y 60, w 200, h 30. The frame grows
// by 2 on each side horizontally and 1.5 vertically, giving (38, 58.5, 204, 33).
TEST(ReviewFindingBox, FrameIsGrownAroundTheScaledRect) {
  struct Case {
    NormalizedRect rect;
    qreal width, height;
    QRectF frame;
  };
  // The full-page case gives a frame that reaches past the page edges, to -2 and -1.5. The
  // zero-size rect still gets a 4×3 frame.
  const std::vector<Case> cases = {
      {{0.1, 0.2, 0.5, 0.1}, 400, 300, QRectF(38, 58.5, 204, 33)},
      {{0, 0, 1, 1}, 100, 50, QRectF(-2, -1.5, 104, 53)},
      {{0.5, 0.5, 0, 0}, 200, 200, QRectF(98, 98.5, 4, 3)},
  };
  for (const Case& test : cases) EXPECT_EQ(boxFrame(test.rect, test.width, test.height), test.frame);
}

}  // namespace
}  // namespace velquin
