// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/PictureRegions.h"

#include <GfxState.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>

#include <algorithm>
#include <cmath>

namespace velquin::PictureRegions {

namespace {

// Notes where images land, in device space: the displayed page at 72 dots per
// inch, y downwards. Everything else the page draws is ignored; the library's
// own handling of an inline image's bytes (reading past them) is kept.
class PictureRecorder final : public OutputDev {
 public:
  // page_ is the displayed page in device space at 72 dpi, so one device unit is one point and
  // regions divide by its size.
  PictureRecorder(double width, double height) : page_(0, 0, width, height) {}

  // True makes device y run downwards, matching the top-left origin of the regions.
  bool upsideDown() override { return true; }
  // The recorder asks for no per-character drawing; only the image calls below are noted.
  bool useDrawChar() override { return false; }
  bool interpretType3Chars() override { return false; }

  void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                     bool interpolate, bool inlineImg) override {
    note(state);
    // Passing on to the base keeps the stream reading past an inline image's bytes, so the content
    // after it still parses.
    OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
  }

  void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                 bool interpolate, const int* maskColors, bool inlineImg) override {
    note(state);
    OutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
  }

  void drawMaskedImage(GfxState* state, Object*, Stream*, int, int, GfxImageColorMap*, bool, Stream*, int, int, bool,
                       bool) override {
    // Masked and soft-masked images are only noted; the base is not called for them.
    note(state);
  }

  void drawSoftMaskedImage(GfxState* state, Object*, Stream*, int, int, GfxImageColorMap*, bool, Stream*, int, int,
                           GfxImageColorMap*, bool) override {
    note(state);
  }

  std::vector<QRectF> takeRegions() { return std::move(regions_); }

 private:
  // The image's unit square under the current transform, within the clip and the
  // page.
  void note(GfxState* state) {
    double xs[4];
    double ys[4];
    // The four corners of the image's unit square; taking the bounds of all four covers rotated
    // and skewed transforms, where any corner may be leftmost or topmost.
    const double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) state->transform(corners[k][0], corners[k][1], &xs[k], &ys[k]);
    const auto [left, right] = std::minmax({xs[0], xs[1], xs[2], xs[3]});
    const auto [top, bottom] = std::minmax({ys[0], ys[1], ys[2], ys[3]});
    double clipLeft = 0;
    double clipTop = 0;
    double clipRight = 0;
    double clipBottom = 0;
    // The clip bounds are in the same device space as the transformed corners, so they can be
    // intersected directly.
    state->getClipBBox(&clipLeft, &clipTop, &clipRight, &clipBottom);
    const QRectF drawn = QRectF(QPointF(left, top), QPointF(right, bottom))
                             .intersected(QRectF(QPointF(clipLeft, clipTop), QPointF(clipRight, clipBottom)))
                             .intersected(page_);
    // Non-finite bounds and an empty intersection add no region.
    if (!std::isfinite(drawn.width()) || !std::isfinite(drawn.height()) || drawn.isEmpty()) return;
    // Example: an image drawn over 0,0 to 306,396 on a 612 by 792 page gives 0, 0, 0.5, 0.5.
    regions_.emplace_back(drawn.x() / page_.width(), drawn.y() / page_.height(), drawn.width() / page_.width(),
                          drawn.height() / page_.height());
  }

  QRectF page_;
  std::vector<QRectF> regions_;
};

// Callback shape for the library's abort check: an empty RenderStop never stops; otherwise its
// answer is passed on.
bool stopRequested(void* data) {
  const auto* stop = static_cast<const RenderStop*>(data);
  return *stop && (*stop)();
}

}  // namespace

std::optional<std::vector<QRectF>> find(PDFDoc& document, int pageIndex, const RenderStop& stop) {
  // pageIndex is 0-based here; the library numbers pages from 1, hence pageIndex + 1 below.
  if (pageIndex < 0 || pageIndex >= document.getNumPages()) return std::nullopt;
  Page* page = document.getPage(pageIndex + 1);
  if (page == nullptr) return std::nullopt;
  // A page turned a quarter or three quarters is displayed with its crop box's sides swapped: a
  // 612 by 792 crop box at 90 gives a 792 by 612 page.
  const bool sideways = page->getRotate() == 90 || page->getRotate() == 270;
  const double width = sideways ? page->getCropHeight() : page->getCropWidth();
  const double height = sideways ? page->getCropWidth() : page->getCropHeight();
  // The negated tests also reject NaN sizes, which would make the divisions in note() meaningless.
  if (!(width > 0) || !(height > 0)) return std::nullopt;
  PictureRecorder recorder(width, height);
  // 72 dpi on both axes makes device units points, matching page_; the callback data must be a
  // non-const pointer, though stopRequested only reads it.
  document.displayPage(&recorder, pageIndex + 1, 72, 72, 0, false, true, false, &stopRequested,
                       const_cast<RenderStop*>(&stop));
  return recorder.takeRegions();
}

}  // namespace velquin::PictureRegions
