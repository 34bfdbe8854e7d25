// SPDX-License-Identifier: GPL-3.0-or-later
// The page preview: spinner, picture with finding boxes, text with marks.
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "RenderProbe.h"
#include "ReviewFixtures.h"
#include "ViewHarness.h"
#include "app/review/FindingBox.h"
#include "app/review/FindingRows.h"
#include "app/review/FindingsPane.h"
#include "app/review/PagePicture.h"
#include "app/review/PagePreview.h"
#include "app/review/TextPreview.h"
#include "app/theme/Spinner.h"
#include "app/theme/Theme.h"

namespace velquin {
namespace {

using testing::accessibleChecked;
using testing::accessibleName;
using testing::document;
using testing::finding;
using testing::PageSpec;
using testing::RenderProbe;
using testing::ViewHarness;

// The ranges of the editor's text that carry `predicate`'s format, as
// (start, end) in document positions.
std::vector<std::pair<int, int>> formattedRanges(QTextEdit& editor,
                                                 const std::function<bool(const QTextCharFormat&)>& predicate) {
  // Adjacent fragments with the format are merged when one ends where the next starts, for example
  // [9, 15) and [15, 21) give [9, 21). Fragments in different blocks never merge, since the block
  // separator takes a position between them.
  std::vector<std::pair<int, int>> ranges;
  for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextFragment piece = fragment.fragment();
      if (!predicate(piece.charFormat())) continue;
      const int start = piece.position();
      const int end = start + piece.length();
      // Merging is needed because one marked value can span several fragments with the same
      // format.
      if (!ranges.empty() && ranges.back().second == start) ranges.back().second = end;
      else ranges.emplace_back(start, end);
    }
  }
  return ranges;
}

// The background is compared by rgb, so alpha is ignored, and the text must also be white for a
// ticked mark.
bool isSelectedMark(const QTextCharFormat& format) {
  return format.background().color().rgb() == accentColor().rgb() && format.foreground().color() == Qt::white;
}

bool isUnderlined(const QTextCharFormat& format) {
  return format.underlineStyle() == QTextCharFormat::SingleUnderline;
}

// The first page is rendered while the harness is built; turning to page 1 and refreshing at once
// must show the spinner until its render arrives.
TEST(ReviewPagePreview, SpinnerUntilThePageIsRenderedThenThePicture) {
  QTemporaryDir folder;
  const QString path = testing::writePdf(folder, "a.pdf", {{"first"}, {"second"}});
  ViewHarness review({document(path, SupportedFileKind::pdf, {{}, {}})});
  PagePreview& preview = *review.view->pagePreview();
  EXPECT_EQ(preview.currentContent(), preview.picture());
  review.model->setPage(1);
  preview.refreshNow();
  EXPECT_EQ(preview.currentContent(), preview.spinner());
  review.settle();
  EXPECT_EQ(preview.currentContent(), preview.picture());
  // Once shown, the image sits at the top, is centred horizontally to within half a pixel and
  // fills either the full width or the full height of the picture.
  const QRectF placed = preview.picture()->imageRect();
  EXPECT_EQ(placed.top(), 0);
  EXPECT_NEAR(placed.center().x(), preview.picture()->width() / 2.0, 0.5);
  EXPECT_TRUE(placed.height() == preview.picture()->height() || placed.width() == preview.picture()->width());
}

TEST(ReviewPagePreview, FailedRenderKeepsTheSpinnerAndARevisitAsksAgain) {
  auto probe = RenderProbe::create();
  // Page 0 always fails while page 1 returns a 50 by 50 image, so the two pages take different
  // paths.
  probe->answer = [](const RenderProbe::Call& call) {
    return call.page == 0 ? std::optional<QImage>() : std::optional<QImage>(QImage(50, 50, QImage::Format_RGB32));
  };
  ViewHarness review({document("/review/a.pdf", SupportedFileKind::pdf, {{}, {}})}, probe->function());
  PagePreview& preview = *review.view->pagePreview();
  EXPECT_EQ(preview.currentContent(), preview.spinner());
  // Freezing the spinner holds its step, so the later check shows the spinner stayed at that step
  // through the revisit.
  preview.spinner()->setFrozen(true);
  const int step = preview.spinner()->step();
  review.model->setPage(1);
  review.settle();
  EXPECT_EQ(preview.currentContent(), preview.picture());
  review.model->setPage(0);
  review.settle();
  EXPECT_EQ(preview.currentContent(), preview.spinner());
  EXPECT_EQ(preview.spinner()->step(), step);
  // Three calls: page 0 fails, page 1 succeeds, and the revisit of page 0 asks again because a
  // failure is not stored.
  EXPECT_EQ(probe->callCount(), 3);
  // Page 1's image was stored, so returning to it makes no fourth call.
  review.model->setPage(1);  // cached: no new render
  review.settle();
  EXPECT_EQ(probe->callCount(), 3);
}

TEST(ReviewPagePreview, BoxClickTogglesItsFindingAndTheListFollows) {
  QTemporaryDir folder;
  const QString path = testing::writePng(folder, "a.png", testing::pageImage({800, 600}));
  // The IBAN wraps over three rectangles, so the picture gets three boxes for it plus one for the
  // email, four in all.
  const std::vector<NormalizedRect> wrapped = {{0.1, 0.1, 0.8, 0.04}, {0.1, 0.15, 0.8, 0.04}, {0.1, 0.2, 0.3, 0.04}};
  ViewHarness review({document(path, SupportedFileKind::image,
                               {{"", {finding(DetectionCategory::iban, "IT60X0542811101000000123456", 0, wrapped),
                                      finding(DetectionCategory::email, "a@b.it", 0, {{0.1, 0.5, 0.3, 0.05}})}}}),
                      document("/review/b.txt", SupportedFileKind::text, {{"b"}})});
  // The IBAN category is opened so the findings pane has a row for finding (0, 0) to check later.
  review.model->toggleExpanded(DetectionCategory::iban);
  PagePicture& picture = *review.view->pagePreview()->picture();
  ASSERT_EQ(picture.boxes().size(), 4u);
  FindingBox& first = *picture.boxes()[0];
  EXPECT_EQ(accessibleName(first), "IBAN: IT60X0542811101000000123456");
  EXPECT_TRUE(accessibleChecked(first));
  // The expected geometry scales the normalised rectangle to the placed image's size, then shifts
  // it by the image's top-left offset.
  const QRectF expected = boxFrame(wrapped[0], picture.imageRect().width(), picture.imageRect().height())
                              .translated(picture.imageRect().topLeft());
  EXPECT_EQ(first.geometry(), expected.toRect());

  // Clicking any one rectangle of a wrapped finding toggles the whole finding, so all three of its
  // boxes clear together.
  ViewHarness::click(*picture.boxes()[2], QPoint(1, 1));  // a corner of the third rectangle
  review.settle();
  EXPECT_FALSE(review.model->selection().isSelected({0, 0}));
  for (std::size_t index = 0; index < 3; ++index) EXPECT_FALSE(picture.boxes()[index]->isChecked());
  // The email box belongs to another finding, so it stays ticked.
  EXPECT_TRUE(picture.boxes()[3]->isChecked());
  EXPECT_FALSE(review.view->findingsPane()->findingRow(0, 0)->isChecked());
  // The IBAN is that category's only finding, so unticking it moves the row to none.
  EXPECT_EQ(review.view->findingsPane()->categoryRow(DetectionCategory::iban)->state(), ReviewSelection::State::none);

  // Unticked: the page shows through; ticked: accent at 45 % over the white page.
  auto centre = [&] { return picture.grab().toImage().pixelColor(first.geometry().center()); };
  // Each channel of a ticked fill is 0.45 times the accent plus 0.55 times 255, so green 181 means
  // 0.45 times the accent's green is about 41, and red 255 needs the accent's red at 255.
  EXPECT_EQ(centre(), QColor(Qt::white));
  ViewHarness::click(first);
  review.settle();
  EXPECT_TRUE(review.model->selection().isSelected({0, 0}));
  EXPECT_TRUE(review.view->findingsPane()->findingRow(0, 0)->isChecked());
  const QColor filled = centre();
  EXPECT_EQ(filled.red(), 255);
  EXPECT_NEAR(filled.green(), 181, 2);
  EXPECT_NEAR(filled.blue(), 161, 2);
}

TEST(ReviewPagePreview, CrlfTextKeepsItsMarksOnTheValues) {
  QString text;
  std::vector<Finding> findings;
  for (int line = 0; line < 300; ++line) {
    const QString value = QStringLiteral("user%1@mail.it").arg(line);
    text += QStringLiteral("Line %1 writes to ").arg(line);
    findings.push_back(finding(DetectionCategory::email, value, text.size()));
    text += value + QStringLiteral("\r\n");
  }
  ViewHarness review({document("/review/crlf.txt", SupportedFileKind::text, {{text, findings}})});
  QTextEdit& editor = *review.view->pagePreview()->textPreview()->editor();
  const auto marks = formattedRanges(editor, isSelectedMark);
  // Values are separated by other text, so every ticked finding must give exactly one merged
  // range.
  ASSERT_EQ(marks.size(), findings.size());
  const QString shown = editor.toPlainText();
  for (std::size_t index = 0; index < findings.size(); ++index) {
    const Finding& found = findings[index];
    // Mark positions must equal the raw text's UTF-16 offsets, "\r\n" included, so no mark drifts
    // down the file.
    EXPECT_EQ(marks[index].first, found.detection.utf16Range.lowerBound);
    EXPECT_EQ(marks[index].second, found.detection.utf16Range.upperBound);
    EXPECT_EQ(shown.mid(marks[index].first, marks[index].second - marks[index].first),
              QString::fromStdU16String(found.value()));
  }
}

TEST(ReviewPagePreview, WordTextUnderlinesUntickedAndFillsTicked) {
  const QString text = QStringLiteral("Write to anna@mail.it or pay IT60X0542811101000000123456.");
  ViewHarness review({document("/review/letter.docx", SupportedFileKind::word,
                               {{text,
                                 {finding(DetectionCategory::email, "anna@mail.it", text.indexOf("anna")),
                                  finding(DetectionCategory::iban, "IT60X0542811101000000123456", text.indexOf("IT60"))},
                                 std::nullopt,
                                 TextSource::document}})});
  // Unticking the email leaves it underlined, while the still-ticked IBAN is filled.
  review.model->toggleItem(0, 0);
  review.settle();
  QTextEdit& editor = *review.view->pagePreview()->textPreview()->editor();
  // "Write to " is 9 units, so the 12-unit email spans 9 to 21; " or pay " then brings the 27-unit
  // IBAN to 29 to 56.
  EXPECT_EQ(formattedRanges(editor, isUnderlined), (std::vector<std::pair<int, int>>{{9, 21}}));
  EXPECT_EQ(formattedRanges(editor, isSelectedMark), (std::vector<std::pair<int, int>>{{29, 56}}));
  EXPECT_EQ(editor.textInteractionFlags(), Qt::NoTextInteraction);
  EXPECT_TRUE(editor.isReadOnly());
  EXPECT_EQ(QFontInfo(editor.font()).family(), "DejaVu Sans Mono");
  EXPECT_EQ(QFontInfo(editor.font()).pixelSize(), 11);
}

TEST(ReviewPagePreview, SpreadsheetColumnMarksAreFaint) {
  const QString text = QStringLiteral("Name\tIBAN\nMario\tIT60X0542811101000000123456");
  ViewHarness review({document("/review/book.xlsx", SupportedFileKind::spreadsheet,
                               {{text, {finding(DetectionCategory::iban, "IT60X0542811101000000123456", 16)}}})});
  QTextEdit& editor = *review.view->pagePreview()->textPreview()->editor();
  const auto faint = formattedRanges(editor, [](const QTextCharFormat& format) {
    // qRound(0.25 * 255) rounds 63.75 to 64, the alpha given to the faint column marks.
    return format.foreground().color().alpha() == qRound(0.25 * 255);
  });
  // Each tab is shown as 5 faint positions, at 4 to 9 and 19 to 24, so the IBAN found at offset 16
  // appears at 24, shifted by 4 for each of the two tabs.
  EXPECT_EQ(faint, (std::vector<std::pair<int, int>>{{4, 9}, {19, 24}}));
  EXPECT_EQ(formattedRanges(editor, isSelectedMark), (std::vector<std::pair<int, int>>{{24, 51}}));
}

TEST(ReviewPagePreview, ManyChangesRefreshOnce) {
  const QString text = QStringLiteral("a@b.it c@d.it");
  ViewHarness review({document("/review/two.txt", SupportedFileKind::text,
                               {{text, {finding(DetectionCategory::email, "a@b.it", 0),
                                        finding(DetectionCategory::email, "c@d.it", 7)}}})});
  QTextEdit& editor = *review.view->pagePreview()->textPreview()->editor();
  const QTextDocument* before = editor.document();
  review.model->toggleItem(0, 0);
  review.model->toggleItem(0, 1);
  review.model->toggleCategory(DetectionCategory::email);
  // The three changes are collected and the document is rebuilt only once the event loop runs.
  EXPECT_EQ(editor.document(), before);  // nothing rebuilt yet
  QCoreApplication::processEvents();
  EXPECT_NE(editor.document(), before);
  // Toggling the category from none ticks both values again, so the rebuilt document marks 0 to 6
  // and 7 to 13.
  EXPECT_EQ(formattedRanges(editor, isSelectedMark), (std::vector<std::pair<int, int>>{{0, 6}, {7, 13}}));
}

TEST(ReviewPagePreview, TextKeepsItsScrollWhenTicksChange) {
  QString text;
  for (int line = 0; line < 400; ++line) text += QStringLiteral("line %1 a@b.it\n").arg(line);
  ViewHarness review({document("/review/long.txt", SupportedFileKind::text,
                               {{text, {finding(DetectionCategory::email, "a@b.it", 7)}}})});
  QTextEdit& editor = *review.view->pagePreview()->textPreview()->editor();
  editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum() / 2);
  const int scrolled = editor.verticalScrollBar()->value();
  review.model->toggleItem(0, 0);
  review.settle();
  // Rebuilding the marks after the toggle must leave the scroll position where it was.
  EXPECT_EQ(editor.verticalScrollBar()->value(), scrolled);
}

}  // namespace
}  // namespace velquin
