// SPDX-License-Identifier: GPL-3.0-or-later
// The findings list: category rows, finding rows, opening and closing, scrolling.
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "RenderProbe.h"
#include "ReviewFixtures.h"
#include "ViewHarness.h"
#include "app/review/FindingRows.h"
#include "app/review/FindingsPane.h"
#include "app/review/PagePreview.h"
#include "app/theme/GlyphButton.h"

namespace velquin {
namespace {

using State = ReviewSelection::State;
using testing::accessibleChecked;
using testing::accessibleName;
using testing::document;
using testing::finding;
using testing::PageSpec;
using testing::RenderProbe;
using testing::ViewHarness;

// One page with empty text and two email findings at different heights; the name parameter lets
// two files carry the same findings under different paths.
AnalyzedDocument twoEmails(const QString& name = "a.png") {
  return document("/review/" + name, SupportedFileKind::image,
                  {{"", {finding(DetectionCategory::email, "one@mail.it", 0, {{0.1, 0.1, 0.3, 0.05}}),
                         finding(DetectionCategory::email, "two@mail.it", 0, {{0.1, 0.3, 0.3, 0.05}})}}});
}

// A row starts fully ticked; unticking one finding makes it partial, and clicks go from partial to
// all, then to none.
TEST(ReviewFindingsPane, CategoryRowCyclesThroughItsStates) {
  ViewHarness review({twoEmails()}, RenderProbe::create()->function());
  FindingsPane& pane = *review.view->findingsPane();
  CategoryRow& row = *pane.categoryRow(DetectionCategory::email);
  EXPECT_EQ(row.text(), "Email (2)");
  EXPECT_EQ(accessibleName(row), "Email, 2");
  EXPECT_EQ(row.state(), State::all);
  // The accessible checked flag is set only in the all state, so a partial row reads as unchecked.
  EXPECT_TRUE(accessibleChecked(row));
  review.model->toggleItem(0, 1);
  EXPECT_EQ(row.state(), State::some);
  EXPECT_FALSE(accessibleChecked(row));
  // The click lands 20 pixels in, at the row's mid-height.
  ViewHarness::click(row, QPoint(20, row.height() / 2));
  EXPECT_EQ(row.state(), State::all);
  EXPECT_EQ(review.model->selection().selectedCount(), 2);
  ViewHarness::click(row, QPoint(20, row.height() / 2));
  EXPECT_EQ(row.state(), State::none);
  EXPECT_EQ(review.model->selection().selectedCount(), 0);
  // A category with no findings gets no row at all, so the pane returns null for it.
  EXPECT_EQ(pane.categoryRow(DetectionCategory::iban), nullptr);
}

// Four findings across two files are counted under one row, "Email (4)".
TEST(ReviewFindingsPane, OneRowCountsACategoryAcrossFiles) {
  ViewHarness review({twoEmails("a.png"), twoEmails("b.png")}, RenderProbe::create()->function());
  CategoryRow& row = *review.view->findingsPane()->categoryRow(DetectionCategory::email);
  EXPECT_EQ(row.text(), "Email (4)");
  // Unticking one finding in each file leaves the row partial, so the click that follows must tick
  // both files back to 2 each.
  review.model->toggleItem(1, 0);
  review.model->toggleItem(0, 1);
  ViewHarness::click(row, QPoint(20, row.height() / 2));
  EXPECT_EQ(review.model->selection().selectedCount(0), 2);
  EXPECT_EQ(review.model->selection().selectedCount(1), 2);
}

// The disclosure only creates or removes finding rows; the ticks chosen before opening must
// survive closing.
TEST(ReviewFindingsPane, DisclosureOpensAndClosesWithoutTouchingTheChoice) {
  ViewHarness review({twoEmails()}, RenderProbe::create()->function());
  FindingsPane& pane = *review.view->findingsPane();
  CategoryRow& row = *pane.categoryRow(DetectionCategory::email);
  GlyphButton& disclosure = *row.disclosure();
  EXPECT_EQ(disclosure.size(), QSize(22, 22));
  EXPECT_EQ(accessibleName(disclosure), "Show items");
  // No finding rows exist while the category is closed.
  EXPECT_EQ(pane.findingRowCount(), 0u);
  // Unticking the second finding first makes the two rows' checked states differ once shown.
  review.model->toggleItem(0, 1);
  ViewHarness::click(disclosure);
  review.settle();
  EXPECT_EQ(disclosure.rotation(), 180);
  EXPECT_EQ(accessibleName(disclosure), "Hide items");
  ASSERT_EQ(pane.findingRowCount(), 2u);
  FindingRow& first = *pane.findingRow(0, 0);
  FindingRow& second = *pane.findingRow(0, 1);
  EXPECT_TRUE(first.isVisible());
  // In pane coordinates each finding row must sit below its category row.
  EXPECT_GT(first.mapTo(&pane, QPoint(0, 0)).y(), row.mapTo(&pane, QPoint(0, 0)).y());
  EXPECT_TRUE(accessibleChecked(first));
  EXPECT_FALSE(accessibleChecked(second));
  ViewHarness::click(disclosure);
  EXPECT_EQ(disclosure.rotation(), 0);
  // Closing removes the finding rows rather than hiding them, so the count goes back to 0.
  EXPECT_EQ(pane.findingRowCount(), 0u);
  // The single tick left from the earlier toggle is still there, since the disclosure never
  // changed the choice.
  EXPECT_EQ(review.model->selection().selectedCount(), 1);
}

TEST(ReviewFindingsPane, RowClickUpdatesInPlace) {
  ViewHarness review({twoEmails()}, RenderProbe::create()->function());
  FindingsPane& pane = *review.view->findingsPane();
  // Rows exist only for opened categories, so the email category is opened before a row is looked
  // up.
  review.model->toggleExpanded(DetectionCategory::email);
  // A QPointer becomes null if the row is deleted, which would show the pane rebuilt its rows
  // after the click.
  QPointer<FindingRow> row = pane.findingRow(0, 0);
  ASSERT_TRUE(row);
  ViewHarness::click(*row);
  QCoreApplication::processEvents();
  ASSERT_TRUE(row);  // the row that emitted the click is still the row on screen
  // The pane must still hand back the same object, updated rather than replaced.
  EXPECT_EQ(pane.findingRow(0, 0), row.data());
  EXPECT_FALSE(row->isChecked());
  EXPECT_EQ(pane.categoryRow(DetectionCategory::email)->state(), State::some);
}

// The IBAN sits on page index 2 of the second file, while the first file is the one on show.
TEST(ReviewFindingsPane, FindingRowInAnotherFileBringsItsPage) {
  auto second = document("/review/b.pdf", SupportedFileKind::pdf,
                         {{}, {}, {"", {finding(DetectionCategory::iban, "IT60X0542811101000000123456", 0,
                                                {{0.1, 0.1, 0.5, 0.05}})}}});
  ViewHarness review({twoEmails(), second}, RenderProbe::create()->function());
  review.model->toggleExpanded(DetectionCategory::iban);
  FindingRow& row = *review.view->findingsPane()->findingRow(1, 0);
  // The location uses 1-based numbers: file index 1 reads "#2" and page index 2 reads "p. 3".
  EXPECT_EQ(accessibleName(row), "IT60X0542811101000000123456, #2 · p. 3");
  // The click unticks the finding, as any row click does, and also turns the preview to that
  // finding's file and page.
  ViewHarness::click(row);
  EXPECT_FALSE(review.model->selection().isSelected({1, 0}));
  EXPECT_FALSE(row.isChecked());
  EXPECT_EQ(review.model->fileIndex(), 1);
  EXPECT_EQ(review.model->pageIndex(), 2);
}

// With one file of one page the location suffix is dropped, and the newline in the value is shown
// as a space, so "two\nlines" reads "two lines".
TEST(ReviewFindingsPane, SingleOnePageFileHasNoLocationAndValuesStayOnOneLine) {
  ViewHarness review({document("/review/a.txt", SupportedFileKind::text,
                               {{"two\nlines", {finding(DetectionCategory::customTerm, "two\nlines", 0)}}})});
  review.model->toggleExpanded(DetectionCategory::customTerm);
  review.settle();
  FindingRow& row = *review.view->findingsPane()->findingRow(0, 0);
  EXPECT_EQ(accessibleName(row), "two lines");
  // A height of at most 24 pixels confirms the value stays on a single line.
  EXPECT_LE(row.height(), 24);
}

TEST(ReviewFindingsPane, LongListsScrollShortOnesStayAtTheTop) {
  PageSpec page;
  // Index modulo 10 spreads the 200 findings over ten categories, 20 each.
  for (int index = 0; index < 200; ++index) {
    page.findings.push_back(finding(allDetectionCategories()[static_cast<std::size_t>(index % 10)],
                                    QStringLiteral("value-%1").arg(index)));
  }
  ViewHarness review({document("/review/big.txt", SupportedFileKind::text, {page})});
  FindingsPane& pane = *review.view->findingsPane();
  QScrollBar& bar = *pane.scrollArea()->verticalScrollBar();
  // With every category closed the list fits, so no vertical bar shows.
  EXPECT_FALSE(bar.isVisible());
  // The IBAN row sits 6 pixels from the pane's top instead of being centred in the free space.
  EXPECT_EQ(pane.categoryRow(DetectionCategory::iban)->mapTo(&pane, QPoint(0, 0)).y(), 6);
  // Opening all ten categories makes the 200 rows too tall for the pane, so the bar appears.
  for (DetectionCategory category : allDetectionCategories()) review.model->toggleExpanded(category);
  QCoreApplication::processEvents();
  EXPECT_TRUE(bar.isVisible());
  EXPECT_GT(bar.maximum(), 0);
  EXPECT_EQ(pane.scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  // Rows exist for what is in view, not for the whole list; scrolling to the end
  // makes the last row, in view and in its place below its category.
  const BatchSelection::Item last = review.model->selection().groups().back().items.back();
  // Fewer than 100 rows exist for 200 items, so rows are made only for the part of the list in
  // view.
  EXPECT_GT(pane.findingRowCount(), 0u);
  EXPECT_LT(pane.findingRowCount(), 100u);
  // The last item of the last group is far below the view, so it has no row before scrolling.
  EXPECT_EQ(pane.findingRow(last.file, last.finding.id), nullptr);
  bar.setValue(bar.maximum());
  QCoreApplication::processEvents();
  FindingRow* shown = pane.findingRow(last.file, last.finding.id);
  ASSERT_NE(shown, nullptr);
  // The row's top-left is mapped into viewport coordinates, so the whole rectangle can be tested
  // against the visible area.
  const QRect inView(shown->mapTo(pane.scrollArea()->viewport(), QPoint(0, 0)), shown->size());
  EXPECT_TRUE(pane.scrollArea()->viewport()->rect().contains(inView));
  const CategoryRow& lastCategory = *pane.categoryRow(review.model->selection().groups().back().category);
  EXPECT_GT(shown->mapTo(&pane, QPoint(0, 0)).y(), lastCategory.mapTo(&pane, QPoint(0, 0)).y());
  // After scrolling to the end the row count stays under 100, so rows for items scrolled past are
  // not all kept.
  EXPECT_LT(pane.findingRowCount(), 100u);
}

}  // namespace
}  // namespace velquin
