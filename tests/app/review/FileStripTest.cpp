// SPDX-License-Identifier: GPL-3.0-or-later
// The file strip: tiles, thumbnails, ring, badges, scrolling and its thumbnail
// loading while it is shown.
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RenderProbe.h"
#include "ReviewFixtures.h"
#include "ViewHarness.h"
#include "app/review/FileStrip.h"
#include "app/review/PagePreview.h"
#include "app/review/TextPreview.h"
#include "app/theme/Theme.h"

namespace velquin {
namespace {

using testing::accessibleName;
using testing::document;
using testing::finding;
using testing::PageSpec;
using testing::RenderProbe;
using testing::ViewHarness;

// Builds one page with `count` phone findings whose values differ by their index, so index 3 gives
// "+39 333 0003". The second coordinate steps by 0.05 per finding while the fourth is 0.04, so no
// two rectangles share that span.
PageSpec phones(int count) {
  PageSpec page;
  for (int index = 0; index < count; ++index) {
    page.findings.push_back(finding(DetectionCategory::phone, QStringLiteral("+39 333 000%1").arg(index), 0,
                                    {{0.1, 0.05 * index, 0.3, 0.04}}));
  }
  return page;
}

// Samples a grab at the centre of the static picture frame, so every tile is read at the same spot
// whatever its file kind.
QColor tileCentre(FileTile& tile) {
  return tile.grab().toImage().pixelColor(FileTile::pictureFrame().center().toPoint());
}

// Solid red and blue PNGs make any thumbnail recognisable by one pixel; the text file checks that
// a tile without a picture draws a dark symbol instead.
TEST(ReviewFileStrip, ImageTilesShowTheirThumbnailsTextTilesTheirSymbol) {
  QTemporaryDir folder;
  const QString red = testing::writePng(folder, "red.png", testing::pageImage({300, 200}, {}, Qt::red));
  const QString blue = testing::writePng(folder, "blue.png", testing::pageImage({300, 200}, {}, Qt::blue));
  ViewHarness review({document(red, SupportedFileKind::image, {phones(1)}),
                      document(blue, SupportedFileKind::image, {phones(1)}),
                      document("/review/notes.txt", SupportedFileKind::text, {{"notes"}})});
  FileStrip& strip = *review.view->fileStrip();
  ASSERT_EQ(strip.tiles().size(), 3u);
  EXPECT_EQ(strip.tiles()[0]->size(), QSize(58, 44));
  // Only the two image files produce thumbnails; the text file never enters the map.
  EXPECT_EQ(review.model->thumbnails().size(), 2u);
  EXPECT_EQ(tileCentre(*strip.tiles()[0]), QColor(Qt::red));
  EXPECT_EQ(tileCentre(*strip.tiles()[1]), QColor(Qt::blue));
  // The text tile must be neither the red thumbnail nor a light blank, which shows a symbol is
  // drawn in its frame.
  const QColor text = tileCentre(*strip.tiles()[2]);
  EXPECT_NE(text, QColor(Qt::red));
  EXPECT_LT(text.lightness(), 200);
}

TEST(ReviewFileStrip, TileSymbolShowsUntilTheThumbnailArrives) {
  auto probe = RenderProbe::create();
  // Every render answers with an empty optional, so every thumbnail fails and the model never
  // stores one.
  probe->answer = [](const RenderProbe::Call&) { return std::optional<QImage>(); };
  ViewHarness review({document("/review/a.png", SupportedFileKind::image, {phones(1)}),
                      document("/review/b.png", SupportedFileKind::image, {phones(1)})},
                     probe->function());
  EXPECT_TRUE(review.model->thumbnails().empty());
  // With no thumbnail, the second tile still draws its non-white symbol rather than an empty
  // frame.
  EXPECT_NE(tileCentre(*review.view->fileStrip()->tiles()[1]), QColor(Qt::white));
}

TEST(ReviewFileStrip, RingAndClicksFollowTheFileOnShow) {
  ViewHarness review({document("/review/a.png", SupportedFileKind::image, {phones(1)}),
                      document("/review/b.txt", SupportedFileKind::text, {{"b text"}})},
                     RenderProbe::create()->function());
  FileStrip& strip = *review.view->fileStrip();
  // Column 0 is the tile's left edge, where the ring is drawn; row 20 is near the middle of the
  // 44-pixel tile height.
  auto ringPixel = [](FileTile& tile) { return tile.grab().toImage().pixelColor(0, 20); };
  EXPECT_EQ(ringPixel(*strip.tiles()[0]), accentColor());
  EXPECT_NE(ringPixel(*strip.tiles()[1]), accentColor());
  ViewHarness::click(*strip.tiles()[1], FileTile::pictureFrame().center().toPoint());
  // The click's effect on the model and preview is checked only after the harness settles.
  review.settle();
  EXPECT_EQ(review.model->fileIndex(), 1);
  EXPECT_EQ(ringPixel(*strip.tiles()[1]), accentColor());
  EXPECT_NE(ringPixel(*strip.tiles()[0]), accentColor());
  // File 1 is a text document, so following the click swaps the preview to its text view.
  EXPECT_EQ(review.view->pagePreview()->currentContent(), review.view->pagePreview()->textPreview());
}

TEST(ReviewFileStrip, BadgesCountChosenFindings) {
  ViewHarness review({document("/review/invoice.pdf", SupportedFileKind::pdf, {phones(2)}),
                      document("/review/many.png", SupportedFileKind::image, {phones(12)})},
                     RenderProbe::create()->function());
  FileStrip& strip = *review.view->fileStrip();
  FileTile& invoice = *strip.tiles()[0];
  EXPECT_EQ(accessibleName(invoice), "invoice.pdf, 2 to cover");
  EXPECT_EQ(invoice.badgeRect().size(), QSizeF(15, 15));
  // Twelve findings need two digits, so that badge grows wider than the 15 by 15 square used for a
  // single digit.
  EXPECT_GT(strip.tiles()[1]->badgeRect().width(), 15);
  review.model->toggleItem(0, 0);
  review.model->toggleItem(0, 1);
  // With both findings unticked the badge rectangle is empty, yet the accessible name still
  // reports the zero.
  EXPECT_TRUE(invoice.badgeRect().isEmpty());
  EXPECT_EQ(accessibleName(invoice), "invoice.pdf, 0 to cover");
  // Ticking one finding back brings the square badge back and the count up to 1.
  review.model->toggleItem(0, 1);
  EXPECT_EQ(invoice.badgeRect().size(), QSizeF(15, 15));
  EXPECT_EQ(accessibleName(invoice), "invoice.pdf, 1 to cover");
}

TEST(ReviewFileStrip, FifteenFilesScrollSidewaysWithoutABar) {
  ViewHarness review(testing::plainFiles(15));
  FileStrip& strip = *review.view->fileStrip();
  EXPECT_EQ(strip.height(), 48);
  QScrollBar& bar = *strip.horizontalScrollBar();
  EXPECT_GT(bar.maximum(), 0);
  EXPECT_FALSE(bar.isVisible());
  EXPECT_EQ(bar.value(), 0);
  // A vertical angle delta of -120 is one downward wheel notch; the strip must turn it into
  // sideways scrolling.
  QWheelEvent wheel(QPointF(10, 10), strip.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // Sent to the viewport, where a real wheel event lands for a scroll area.
  QApplication::sendEvent(strip.viewport(), &wheel);
  EXPECT_GT(bar.value(), 0);
  // Selecting the last of the 15 files must scroll its tile into view, which here means the bar's
  // maximum.
  review.model->selectFile(14);
  EXPECT_EQ(bar.value(), bar.maximum());
}

TEST(ReviewFileStrip, ThumbnailsLoadOnlyWhileTheStripIsShown) {
  auto probe = RenderProbe::create();
  probe->setGated(true);
  std::vector<AnalyzedDocument> documents;
  for (int index = 0; index < 3; ++index) {
    documents.push_back(document(QStringLiteral("/review/%1.png").arg(index), SupportedFileKind::image, {phones(1)}));
  }
  // The model and strip are built without the view harness, so the strip's own visibility is the
  // only thing that asks for thumbnails.
  ReviewModel model(documents, std::nullopt, {}, probe->function());
  FileStrip strip(model);
  strip.show();
  // The gate holds the first render open, so the strip is hidden while that render is in flight.
  probe->waitUntilStarted();
  strip.hide();
  // Ungating lets later renders run through, and release frees the one already held.
  probe->setGated(false);
  probe->release();
  testing::settle(model);
  // Only the render started before hiding completes; a hidden strip asks for no more.
  EXPECT_EQ(model.thumbnails().size(), 1u);
  strip.show();
  testing::settle(model);
  EXPECT_EQ(model.thumbnails().size(), 3u);
  // Renders were issued one after another, never two at the same time.
  EXPECT_EQ(probe->mostAtOnce(), 1);
}

}  // namespace
}  // namespace velquin
