// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RenderLimits.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "library/pdf/PageRasterizer.h"
#include "library/pdf/PageRenderer.h"
#include "tests/pdf/PdfFileFolder.h"
#include "tests/pdf/PdfTestFiles.h"

namespace velquin {
namespace {

using testing::makePdf;
using testing::textContent;

TEST(RenderLimits, BytesCountTheLibrarysBitmapAndTheImage) {
  const struct {
    QSize pixels;
    std::int64_t bytes;
  } cases[] = {
      {QSize(0, 0), 0},
      {QSize(100, 0), 0},
      {QSize(1, 1), 8},
      {QSize(1400, 990), 1400LL * 990 * 8},
      {QSize(40000, 40000), 40000LL * 40000 * 8},
  };
  for (const auto& c : cases) EXPECT_EQ(RenderLimits::renderBytes(c.pixels), c.bytes) << c.pixels.width();
}

TEST(RenderLimits, APageBeyondWhatOneRenderMayTakeDoesNotFit) {
  EXPECT_TRUE(RenderLimits::fits(QSize(1400, 990)));
  EXPECT_LE(RenderLimits::availableBytes(), RenderLimits::kMaxRenderBytes);
  EXPECT_FALSE(RenderLimits::fits(QSize(20000, 20000)));  // 3.2 GB at its peak
}

// A page of many small filled squares: the library asks whether to stop between
// drawing operations, many times while drawing it.
QByteArray manySquares() {
  QByteArray content;
  for (int i = 0; i < 4000; ++i) {
    content += QByteArray::number(i % 60 * 10) + " " + QByteArray::number(i / 60 * 10) + " 8 8 re f\n";
  }
  return content + textContent({"Squares"});
}

// Stops once it has been asked `asksBeforeStop` times; counts the questions.
struct CountingStop {
  explicit CountingStop(int asksBeforeStop) : limit(asksBeforeStop) {}
  RenderStop stop() {
    return [this] { return ++asked > limit; };
  }
  int limit;
  std::atomic<int> asked{0};
};

class StoppedRender : public testing::PdfFileFolder {};

TEST_F(StoppedRender, ARenderToldToStopGivesNothingAndOneNotToldDrawsThePage) {
  const QString path = write("squares.pdf", makePdf({{manySquares()}}));
  const auto document = PageRenderer::openDocument(path);
  ASSERT_TRUE(document);
  const auto page = document->page(0);
  ASSERT_TRUE(page);
  EXPECT_FALSE(PageRenderer::render(*page, 1.0).isNull());
  EXPECT_FALSE(PageRenderer::render(*page, 1.0, [] { return false; }).isNull());
  EXPECT_TRUE(PageRenderer::render(*page, 1.0, [] { return true; }).isNull());

  // Told to stop while drawing: the library asked more than once before it ended.
  CountingStop midway(3);
  EXPECT_TRUE(PageRenderer::render(*page, 1.0, midway.stop()).isNull());
  EXPECT_GT(midway.asked.load(), 3);
  EXPECT_FALSE(PageRenderer::thumbnail(path, SupportedFileKind::pdf, 0, 200, [] { return true; }).has_value());
  EXPECT_TRUE(PageRenderer::thumbnail(path, SupportedFileKind::pdf, 0, 200, [] { return false; }).has_value());
}

TEST_F(StoppedRender, TheRasterizerStopsMidPageAndDrawsTheNextPageWhole) {
  const QString path = write("squares.pdf", makePdf({{manySquares()}, {manySquares()}}));
  const auto rasterizer = PageRasterizer::open(path);
  ASSERT_TRUE(rasterizer);
  CountingStop midway(3);
  EXPECT_TRUE(rasterizer->render(0, 1.0, midway.stop()).isNull());
  EXPECT_GT(midway.asked.load(), 3);
  EXPECT_FALSE(rasterizer->render(1, 1.0).isNull());
}

// Under an address-space limit with 512 MB to spare, a page of 14400 x 14400
// pixels (1.66 GB at its peak, within the pixel limit) is refused before any
// drawing, and a small page still renders.
TEST_F(StoppedRender, APageTooLargeForTheMemoryLeftIsRefusedBeforeDrawing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
  const QString huge = write("huge.pdf", makePdf({{textContent({"Huge"}), "", "[0 0 14400 14400]"}}));
  const QString small = write("small.pdf", makePdf({{textContent({"Small"})}}));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto underALimit = [&] {
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    statm >> pages;
    const auto room = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    bool asked = false;
    const auto document = PageRenderer::openDocument(huge);
    const RenderStop stop = [&] { return asked = true, false; };
    const bool refused = document && PageRenderer::render(*document->page(0), 1.0, stop).isNull();
    const bool smallDrawn = PageRenderer::thumbnail(small, SupportedFileKind::pdf, 0, 300).has_value();
    std::exit(refused && !asked && smallDrawn ? 0 : 1);
  };
  EXPECT_EXIT(underALimit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velquin
