// SPDX-License-Identifier: GPL-3.0-or-later
// The review's PDF pages drawn in render children: a page whose child is killed
// keeps its placeholder, and ending the review or leaving the page kills the
// child drawing it.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "ReviewFixtures.h"
#include "ViewHarness.h"
#include "app/review/PagePicture.h"
#include "app/review/PagePreview.h"
#include "app/theme/Spinner.h"
#include "library/pdf/ChildPageRenderer.h"
#include "tests/support/ImageTestTools.h"
#include "tests/support/RenderChildren.h"
#include "tests/support/SlowPdf.h"

namespace velquin {
namespace {

using testing::document;
using testing::renderChildren;
using testing::ViewHarness;

// Runs the event loop until `done` holds (at most 60 s, a guard against hangs).
bool waitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder.filePath(name);
  EXPECT_TRUE(testing::writeFile(path, bytes));
  return path;
}

TEST(ReviewPageRenderChild, APageWhoseChildIsKilledKeepsItsPlaceholderAndTheNextFileIsDrawn) {
  QTemporaryDir folder;
  const QString strokes = writeFile(folder, "strokes.pdf", testing::crossingStrokesPdf(400000));
  const QString plain = testing::writePdf(folder, "plain.pdf", {{"IBAN IT60 X054 2811 1010 0000 0123 456"}});
  RenderChild::Limits limits;
  limits.addressSpaceBytes = 768LL * 1024 * 1024;
  const auto pages = std::make_shared<ChildPageRenderer>(limits);
  ViewHarness review({document(strokes, SupportedFileKind::pdf, {{}}), document(plain, SupportedFileKind::pdf, {{}})},
                     [pages](const QString& path, SupportedFileKind kind, int page, double pixels,
                             const RenderStop& stop) { return pages->thumbnail(path, kind, page, pixels, stop); });
  PagePreview& preview = *review.view->pagePreview();
  EXPECT_EQ(review.model->currentPageImage(), nullptr);
  EXPECT_EQ(preview.currentContent(), preview.spinner()) << "the killed render left the placeholder";
  EXPECT_LT(testing::ownPeakResidentBytes(), 600LL * 1024 * 1024) << "the drawing never came into this process";

  review.model->selectFile(1);
  review.settle();
  EXPECT_EQ(preview.currentContent(), preview.picture());
  ASSERT_NE(review.model->currentPageImage(), nullptr);
  EXPECT_EQ(review.model->currentPageImage()->height(), 1400);
}

// Cancel while the page of 400,000 strokes is drawn: its child is killed, long
// before the page could be drawn. Closing a review kills its idle child too.
TEST(ReviewPageRenderChild, CancelAndClosingTheReviewKillTheirChildren) {
  QTemporaryDir folder;
  const QString strokes = writeFile(folder, "strokes.pdf", testing::crossingStrokesPdf(400000));
  const QString plain = testing::writePdf(folder, "plain.pdf", {{"first"}});

  ReviewModel drawing({document(strokes, SupportedFileKind::pdf, {{}})}, std::nullopt, {});
  drawing.loadCurrentPage();
  ASSERT_TRUE(waitUntil([] { return !renderChildren().empty(); })) << "no child drew the page";
  QThread::msleep(300);
  const auto cancelled = std::chrono::steady_clock::now();
  drawing.cancel();
  ASSERT_TRUE(waitUntil([] { return renderChildren().empty(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(10));
  drawing.waitForRenders();
  EXPECT_EQ(drawing.currentPageImage(), nullptr);

  {
    ReviewModel shown({document(plain, SupportedFileKind::pdf, {{}})}, std::nullopt, {});
    shown.loadCurrentPage();
    ASSERT_TRUE(waitUntil([&] { return shown.currentPageImage() != nullptr; }));
    EXPECT_EQ(renderChildren().size(), 1u) << "the child stays for the review's next page";
  }
  EXPECT_TRUE(renderChildren().empty()) << "closing the review killed its child";
}

// The review draws a PDF whose name is not UTF-8 as it draws a UTF-8 one: its
// page and its thumbnail come from the file the name's bytes open.
TEST(ReviewPageRenderChild, APdfNamedInAnyBytesIsPreviewedAndThumbnailed) {
  QTemporaryDir folder;
  const QString written = testing::writePdf(folder, "written.pdf", {{"IBAN IT60 X054 2811 1010 0000 0123 456"}});
  const std::filesystem::path originals = QFile::encodeName(folder.path()).toStdString();
  const struct {
    const char* name;
    const char* file;
  } cases[] = {{"UTF-8", "fattura \xc3\xa8.pdf"}, {"Latin-1", "fattura \xe8.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnalyzedDocument named = document(written, SupportedFileKind::pdf, {{}});
    named.url = originals / c.file;
    std::filesystem::copy_file(QFile::encodeName(written).toStdString(), named.url);
    ReviewModel model({named}, std::nullopt, {});
    model.loadCurrentPage();
    model.loadThumbnails();
    ASSERT_TRUE(waitUntil([&] { return model.currentPageImage() != nullptr && model.thumbnails().contains(0); }));
    EXPECT_EQ(model.currentPageImage()->height(), 1400);
    EXPECT_EQ(model.thumbnails().at(0).height(), 160);
    model.cancel();
    model.waitForRenders();
    std::filesystem::remove(named.url);
  }
}

// Leaving a page that is still being drawn kills its child; the page turned to is
// drawn by a new one.
TEST(ReviewPageRenderChild, LeavingAPageKillsTheChildDrawingIt) {
  QTemporaryDir folder;
  const QString lines = writeFile(folder, "lines.pdf", testing::separateStrokesPdf(2, 400000));
  ReviewModel model({document(lines, SupportedFileKind::pdf, {{}, {}})}, std::nullopt, {});
  model.loadCurrentPage();
  ASSERT_TRUE(waitUntil([] { return !renderChildren().empty(); }));
  const pid_t first = renderChildren().front();
  model.setPage(1);
  model.loadCurrentPage();
  ASSERT_TRUE(waitUntil([&] {
    const std::vector<pid_t> children = renderChildren();
    return std::find(children.begin(), children.end(), first) == children.end();
  })) << "the child of the page left is still there";
  EXPECT_EQ(model.currentPageImage(), nullptr);
  model.cancel();
  model.waitForRenders();
}

}  // namespace
}  // namespace velquin
