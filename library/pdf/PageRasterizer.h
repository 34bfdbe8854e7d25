// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the pages of one PDF, one after another, into one reused bitmap.
//
// A rasterizer opens its own copy of the document and keeps one page renderer for
// its whole life: pages of one pixel size are drawn into the same bitmap, and the
// fonts loaded for one page serve the next. A page at print resolution thus costs
// its drawing alone, not also a fresh bitmap of tens of megabytes that the system
// must hand out and zero page by page, which on several threads at once costs
// more than the drawing itself.
//
// The pixels are exactly those of PageRenderer::render() for the same page and
// scale: antialiased text and graphics on white paper, the page's rotation
// applied, its crop box filling the bitmap.
//
// open() gives nothing when the file is not a PDF the library can open, or is
// locked. pageCount() is the number of pages. pageSize(index) is the displayed
// size in points (the crop box turned by the page's rotation); nothing for an index
// out of range or a page that cannot be fetched. render(index, scale) draws the page
// at `scale` pixels per point into a Format_RGB32 image of
// PageGeometry::renderPixelSize() carrying the rendering density; the image
// shares the rasterizer's bitmap, so it stays valid, and may be drawn into, until
// the next render() or the rasterizer's end. It is null when the page has no size,
// the scale is not a positive number, the bitmap would pass the pixel limit or
// what RenderLimits lets one render take, `stop` ended the drawing, or the
// drawing fails. pictures(index) is where the page draws images
// (PictureRegions::find), without drawing it. One rasterizer is used by one thread at a time; rasterizers of
// one file on several threads are independent.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "library/pdf/RenderLimits.h"

namespace velquin {

class PageRasterizer {
 public:
  static std::unique_ptr<PageRasterizer> open(const QString& path);

  ~PageRasterizer();
  PageRasterizer(const PageRasterizer&) = delete;
  PageRasterizer& operator=(const PageRasterizer&) = delete;

  int pageCount() const;
  std::optional<QSizeF> pageSize(int index) const;
  QImage render(int index, double scale, const RenderStop& stop = {});
  std::optional<std::vector<QRectF>> pictures(int index, const RenderStop& stop = {});

 private:
  struct State;
  explicit PageRasterizer(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace velquin
