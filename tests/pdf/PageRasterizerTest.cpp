// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/PageRasterizer.h"


#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library/pdf/PageRenderer.h"
#include "tests/pdf/PdfFileFolder.h"
#include "tests/pdf/PdfTestFiles.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

using testing::makePdf;
using testing::PdfPage;
using testing::runToolOrFail;
using testing::textContent;

// A 2 × 2 RGB image stretched over a rectangle, a red rectangle whose edges fall
// between pixels and a slanted blue triangle, over a line of text.
QByteArray picturePageContent() {
  // Two by two pixels at three 8-bit components each need 12 sample bytes, the count appended
  // next; the cm matrix gives the image a fractional size and offset, so its stretched pixels do
  // not land on whole device pixels.
  QByteArray content = "q 200.5 0 0 100.25 50.3 400.7 cm BI /W 2 /H 2 /CS /RGB /BPC 8 ID ";
  content += QByteArray::fromHex("ff000000ff000000ffffff00");
  // The rectangle has a fractional corner and size, and the triangle has slanted edges, so edge
  // pixels that are only partly covered are compared too; `0 g` sets the fill back to black before
  // the text.
  content += " EI Q 1 0 0 rg 100.3 100.7 200.2 50.5 re f 0 0 1 rg 320 120 m 560 170 l 400 360 l f 0 g ";
  return content + textContent({"Picture and shapes"}, 60, 300);
}

// The fixture adds nothing; write() and folderPath() come from PdfFileFolder.
class PageRasterizerTest : public testing::PdfFileFolder {};

// Pages of three sizes, turned, cropped and with pictures, drawn one after another
// by one rasterizer, with boxes drawn into each result before the next page: every
// page has the pixels and density of the page renderer's own drawing.
TEST_F(PageRasterizerTest, DrawsEveryPageAsThePageRendererDoes) {
  // The third PdfPage field makes the fifth page A4 and the rest keep the letter media box, so
  // pages of different sizes and turns alternate.
  const QString path = write(
      "mixed.pdf",
      makePdf({{textContent({"Letter page: IT60 X054 2811 1010 0000 0123 456", "Mario Rossi"})},
               {textContent({"Turned page"}), "/Rotate 90"},
               {textContent({"Cropped page"}, 80, 500), "/CropBox [50 100 400 600]"},
               {picturePageContent()},
               {textContent({"A4 page"}), "", "[0 0 595 842]"},
               {textContent({"Upside down"}), "/Rotate 180"},
               {textContent({"Letter again"})}}));
  const auto rasterizer = PageRasterizer::open(path);
  ASSERT_TRUE(rasterizer);
  const auto document = PageRenderer::openDocument(path);
  ASSERT_TRUE(document);
  ASSERT_EQ(rasterizer->pageCount(), 7);
  // All seven pages are drawn at 150 dpi (150/72 pixels per point) before any at one pixel per
  // point, so anything the rasterizer keeps between calls is also tried across a change of scale.
  for (const double scale : {150.0 / 72.0, 1.0}) {
    for (int index = 0; index < rasterizer->pageCount(); ++index) {
      SCOPED_TRACE(::testing::Message() << "page " << index << " at " << scale);
      const auto page = document->page(index);
      // The size in points must agree with the renderer's before any pixel is compared.
      ASSERT_EQ(rasterizer->pageSize(index), page->pageSizeF());
      const QImage expected = PageRenderer::render(*page, scale);
      QImage drawn = rasterizer->render(index, scale);
      ASSERT_FALSE(expected.isNull());
      // The format is asserted first, so a wrong format stops this page with its own message
      // before the pixel comparison.
      ASSERT_EQ(drawn.format(), QImage::Format_RGB32);
      EXPECT_EQ(drawn, expected);
      // Dots per metre are compared apart from the pixels, so the drawn image also carries the
      // renderer's resolution.
      EXPECT_EQ(drawn.dotsPerMeterX(), expected.dotsPerMeterX());
      EXPECT_EQ(drawn.dotsPerMeterY(), expected.dotsPerMeterY());
      // Blackening the result after the checks would show up on a later page if the rasterizer
      // handed back a buffer it reuses or still holds.
      drawn.fill(Qt::black);
    }
  }
}

TEST_F(PageRasterizerTest, RefusesWhatItCannotDraw) {
  // Two real pages, the second with a zero-width crop box, plus one page reference to an object
  // that does not exist, so the page tree counts 3.
  const QString plain = write("plain.pdf", makePdf({{textContent({"Plain page"})}, {"", "/CropBox [0 0 0 400]"}}, 1));
  const QString locked = folderPath("locked.pdf");
  // Encrypting with a user password leaves a file that cannot be opened without one.
  runToolOrFail("qpdf", {"--encrypt", "user", "owner", "256", "--", plain, locked});
  EXPECT_FALSE(PageRasterizer::open(locked));
  // A file holding plain text, no PDF at all.
  EXPECT_FALSE(PageRasterizer::open(write("notes.pdf", "IBAN IT60 X054 2811 1010 0000 0123 456")));
  EXPECT_FALSE(PageRasterizer::open(folderPath("missing.pdf")));

  const auto rasterizer = PageRasterizer::open(plain);
  ASSERT_TRUE(rasterizer);
  ASSERT_EQ(rasterizer->pageCount(), 3);
  // An index below zero, one that points at no object and one equal to pageCount all give no size.
  EXPECT_FALSE(rasterizer->pageSize(-1));
  EXPECT_FALSE(rasterizer->pageSize(2)) << "a page reference to no object";
  EXPECT_FALSE(rasterizer->pageSize(3));
  // Each row pairs an index and a scale with the reason printed if the render is not null.
  const struct {
    int index;
    double scale;
    const char* why;
  } refused[] = {
      {0, 0.0, "no scale"},
      {0, -1.0, "a negative scale"},
      {0, std::numeric_limits<double>::quiet_NaN(), "a scale that is no number"},
      {0, 1e4, "a bitmap over the pixel limit"},
      {1, 1.0, "a page without width"},
      {2, 1.0, "a missing page"},
      {7, 1.0, "no such page"},
  };
  // Every refused case must return a null QImage; an exception would fail the test.
  for (const auto& [index, scale, why] : refused) EXPECT_TRUE(rasterizer->render(index, scale).isNull()) << why;
  // After seven refusals, page 0 at scale 1 still draws.
  EXPECT_FALSE(rasterizer->render(0, 1.0).isNull()) << "a refused page leaves the rasterizer usable";
}

}  // namespace
}  // namespace velquin
