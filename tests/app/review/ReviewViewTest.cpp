// SPDX-License-Identifier: GPL-3.0-or-later
// The review screen as a user meets it: header, page bar, notes, buttons and keys.
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RenderProbe.h"
#include "ReviewFixtures.h"
#include "ViewHarness.h"
#include "app/review/FileStrip.h"
#include "app/review/FindingsPane.h"
#include "app/review/PagePreview.h"
#include "app/review/ReviewView.h"
#include "app/theme/ElidedText.h"
#include "app/theme/GlyphButton.h"
#include "app/theme/PillButton.h"

namespace velquin {
namespace {

using testing::document;
using testing::finding;
using testing::PageSpec;
using testing::RenderProbe;
using testing::ViewHarness;

PageSpec emails(int count, bool located = true) {
  PageSpec page;
  for (int index = 0; index < count; ++index) {
    std::vector<NormalizedRect> boxes;
    if (located) boxes.push_back({0.1, 0.1 + 0.1 * index, 0.3, 0.05});
    page.findings.push_back(finding(DetectionCategory::email, QStringLiteral("p%1@mail.it").arg(index), 0, boxes));
  }
  return page;
}

AnalyzedDocument image(const QString& name, std::vector<PageSpec> pages = {emails(2)}) {
  return document("/review/" + name, SupportedFileKind::image, std::move(pages));
}

ReviewModel::PageRenderFn quickRenderer() { return RenderProbe::create()->function(); }

// A lone single-page image shows the photo glyph, its own name and a subtitle with the upper-cased
// extension and the finding count. It has no file strip and no page bar. Both findings start
// ticked, so the first two toggles untick them.
TEST(ReviewView, OneImageWithTwoFindings) {
  ViewHarness review({image("shot.png")}, quickRenderer());
  ReviewView& view = *review.view;
  EXPECT_EQ(view.headerGlyph(), Glyph::photo);
  EXPECT_EQ(view.headerTitle()->text(), "shot.png");
  EXPECT_EQ(view.headerSubtitle()->text(), "PNG · 2 items found");
  EXPECT_EQ(view.fileStrip(), nullptr);
  EXPECT_FALSE(view.pageBar()->isVisible());
  EXPECT_EQ(view.cancelButton()->text(), "Cancel");
  ASSERT_NE(view.redactButton(), nullptr);
  EXPECT_EQ(view.redactButton()->text(), "Redact");
  EXPECT_EQ(view.redactButton()->objectName(), "reviewRedact");

  // Unticking both items leaves nothing to redact. Return and Enter are then both ignored until
  // one item is ticked again.
  review.model->toggleItem(0, 0);
  review.model->toggleItem(0, 1);
  EXPECT_FALSE(view.redactButton()->isEnabled());
  review.key(Qt::Key_Return);
  review.key(Qt::Key_Enter);
  EXPECT_EQ(review.redacted, 0);
  review.model->toggleItem(0, 1);
  EXPECT_TRUE(view.redactButton()->isEnabled());
  review.key(Qt::Key_Enter);
  EXPECT_EQ(review.redacted, 1);
  // The first file's entry in the redaction holds only the single re-ticked finding, not both.
  EXPECT_EQ(review.lastRedaction.at(0).size(), 1u);
}

// Only the first real Return press redacts. The auto-repeated presses that follow, a later click
// on Redact and a later Escape are all ignored, so the redaction and cancel counts stay at one and
// zero.
TEST(ReviewView, HeldReturnRedactsOnce) {
  ViewHarness review({image("shot.png")}, quickRenderer());
  review.key(Qt::Key_Return);
  review.key(Qt::Key_Return, true);
  review.key(Qt::Key_Return, true);
  EXPECT_EQ(review.redacted, 1);
  testing::ViewHarness::click(*review.view->redactButton());
  review.key(Qt::Key_Escape);
  EXPECT_EQ(review.redacted, 1);
  EXPECT_EQ(review.cancelled, 0);
}

// An auto-repeated Return with no real press before it counts as nothing.
TEST(ReviewView, AutoRepeatedReturnAloneDoesNothing) {
  ViewHarness review({image("shot.png")}, quickRenderer());
  review.key(Qt::Key_Return, true);
  EXPECT_EQ(review.redacted, 0);
}

// Runs once closing by Escape and once by clicking the button, each with a new harness, so the
// counts start at zero. A text file with no findings shows the empty state, renames Cancel to
// Close and has no Redact button. A Return after closing must not redact.
TEST(ReviewView, NoFindingsOffersCloseOnly) {
  for (bool byKey : {true, false}) {
    ViewHarness review({document("/review/notes.txt", SupportedFileKind::text, {{"nothing"}})});
    ReviewView& view = *review.view;
    EXPECT_TRUE(view.findingsPane()->showsEmptyState());
    EXPECT_EQ(view.cancelButton()->text(), "Close");
    EXPECT_EQ(view.redactButton(), nullptr);
    if (byKey) review.key(Qt::Key_Escape);
    else ViewHarness::click(*view.cancelButton());
    review.key(Qt::Key_Return);
    EXPECT_EQ(review.cancelled, 1);
    EXPECT_EQ(review.redacted, 0);
  }
}

// Three plain files make a batch: stacked-squares glyph, a visible file strip and a Redact label
// carrying the file count. The button is enabled even with nothing found, and the redaction has
// one entry per file.
TEST(ReviewView, BatchWithoutFindingsStillRedacts) {
  ViewHarness review(testing::plainFiles(3));
  ReviewView& view = *review.view;
  EXPECT_EQ(view.headerGlyph(), Glyph::stackedSquares);
  ASSERT_NE(view.fileStrip(), nullptr);
  EXPECT_TRUE(view.fileStrip()->isVisible());
  EXPECT_EQ(view.cancelButton()->text(), "Cancel");
  EXPECT_EQ(view.redactButton()->text(), "Redact 3");
  EXPECT_TRUE(view.redactButton()->isEnabled());
  ViewHarness::click(*view.redactButton());
  EXPECT_EQ(review.redacted, 1);
  EXPECT_EQ(review.lastRedaction.size(), 3u);
}

// Four empty PDF pages: Previous is disabled on page 1. Three Next clicks reach "Page 4 of 4",
// which the model holds as zero-based index 3, and disable Next.
TEST(ReviewView, PageBarStepsThroughAPdf) {
  ViewHarness review({document("/review/four.pdf", SupportedFileKind::pdf, std::vector<PageSpec>(4))},
                     quickRenderer());
  ReviewView& view = *review.view;
  EXPECT_TRUE(view.pageBar()->isVisible());
  EXPECT_EQ(view.pageLabel()->text(), "Page 1 of 4");
  EXPECT_FALSE(view.previousPage()->isEnabled());
  for (int step = 0; step < 3; ++step) ViewHarness::click(*view.nextPage());
  EXPECT_EQ(view.pageLabel()->text(), "Page 4 of 4");
  EXPECT_EQ(review.model->pageIndex(), 3);
  EXPECT_FALSE(view.nextPage()->isEnabled());
  EXPECT_TRUE(view.previousPage()->isEnabled());
  ViewHarness::click(*view.previousPage());
  EXPECT_EQ(view.pageLabel()->text(), "Page 3 of 4");
}

// Spreadsheet pages are called sheets, and a page label is appended after a middle dot. The note's
// picture count matches the last document argument, 2, and the note must render as plain text.
TEST(ReviewView, WorkbookPageBarAndNote) {
  std::vector<PageSpec> sheets(2);
  sheets[0].label = QStringLiteral("Totals");
  ViewHarness review({document("/review/book.xlsx", SupportedFileKind::spreadsheet, sheets, {}, 2)});
  EXPECT_EQ(review.view->pageLabel()->text(), "Sheet 1 of 2 · Totals");
  EXPECT_TRUE(review.view->fileNote()->isVisible());
  EXPECT_TRUE(review.view->fileNote()->text().endsWith("2 pictures are replaced by a blank."));
  EXPECT_EQ(review.view->fileNote()->textFormat(), Qt::PlainText);
}

// The Word note shows while the docx is the selected file and hides once the image without such a
// note is selected.
TEST(ReviewView, WordNoteFollowsTheFileOnShow) {
  ViewHarness review({document("/review/letter.docx", SupportedFileKind::word,
                               {{"a@b.it", {finding(DetectionCategory::email, "a@b.it")}}}, {}, 1),
                      image("a.png")},
                     quickRenderer());
  EXPECT_TRUE(review.view->fileNote()->isVisible());
  EXPECT_TRUE(review.view->fileNote()->text().endsWith("This document has 1 picture; the copy won't."));
  review.model->selectFile(1);
  EXPECT_FALSE(review.view->fileNote()->isVisible());
}

// The first file always has one located finding. Only the second file's box-less findings, 0, 1 or
// 2 of them, should be counted, with singular and plural wording. Unticking the email category
// afterwards must leave the note as it was.
TEST(ReviewView, UnlocatedNoteCountsTheBatch) {
  struct Case {
    int unlocated;
    QString start;
  };
  for (const Case& test : std::vector<Case>{{0, ""}, {1, "1 item was found"}, {2, "2 items were found"}}) {
    ViewHarness review({image("a.png", {emails(1)}), image("b.png", {emails(test.unlocated, false)})},
                       quickRenderer());
    QLabel& note = *review.view->unlocatedNote();
    EXPECT_EQ(note.isVisible(), test.unlocated > 0);
    if (test.unlocated > 0) {
      EXPECT_TRUE(note.text().startsWith(test.start)) << note.text().toStdString();
    }
    review.model->toggleCategory(DetectionCategory::email);
    EXPECT_EQ(note.isVisible(), test.unlocated > 0);  // ticks do not change the count
  }
}

// Two entries fit on one line after "Left out: ", joined by commas. Twenty entries are squeezed
// into exactly two lines with an ellipsis (U+2026) while the first and last entries stay readable.
// The height check allows one pixel below two line spacings.
TEST(ReviewView, LeftOutNoteTakesAtMostTwoLines) {
  ViewHarness two(testing::plainFiles(2), {}, {"a.zip (Not supported yet)", "b.pdf (Couldn't read the file)"});
  EXPECT_EQ(two.view->leftOutNote()->lines().join(" "),
            "Left out: a.zip (Not supported yet), b.pdf (Couldn't read the file)");
  std::vector<QString> many;
  for (int index = 0; index < 20; ++index) many.push_back(QStringLiteral("archive-%1.zip (Not supported yet)").arg(index));
  ViewHarness crowded(testing::plainFiles(2), {}, many);
  const QStringList lines = crowded.view->leftOutNote()->lines();
  EXPECT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines.front().startsWith("Left out: archive-0.zip"));
  EXPECT_TRUE(lines.back().endsWith("archive-19.zip (Not supported yet)"));
  EXPECT_TRUE(lines.join("").contains(QChar(0x2026)));
  EXPECT_GE(crowded.view->leftOutNote()->height(), 2 * QFontMetrics(crowded.view->leftOutNote()->font()).lineSpacing() - 1);
  ViewHarness none(testing::plainFiles(2));
  EXPECT_FALSE(none.view->leftOutNote()->isVisible());
}

// A file name and a left-out entry containing tag-like text are shown literally. Every QLabel in
// the view is checked for plain-text format so none can interpret markup.
TEST(ReviewView, NamesFromFilesAreNeverMarkup) {
  ViewHarness review({document("/review/a<b>bold.txt", SupportedFileKind::text, {{"x"}})}, {},
                     {"<i>x<i>.zip (Not supported yet)"});
  EXPECT_EQ(review.view->headerTitle()->text(), "a<b>bold.txt");
  for (QLabel* label : review.view->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// In a 624 by 420 panel the view must not exceed the height, the preview keeps over 100 px, the
// findings pane stays 260 px wide, and the Redact button's bottom edge, mapped to window
// coordinates, stays inside 420.
TEST(ReviewView, FitsTheSmallerPanel) {
  ViewHarness review(testing::plainFiles(2), {}, {}, QSize(624, 420));
  EXPECT_LE(review.view->height(), 420);
  EXPECT_GT(review.view->pagePreview()->height(), 100);
  EXPECT_EQ(review.view->findingsPane()->width(), 260);
  EXPECT_TRUE(review.view->redactButton()->isVisible());
  EXPECT_LE(review.view->redactButton()->mapTo(review.window.get(), QPoint(0, 0)).y() +
                review.view->redactButton()->height(),
            420);
}

}  // namespace
}  // namespace velquin
