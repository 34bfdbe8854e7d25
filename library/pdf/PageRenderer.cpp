// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/PageRenderer.h"

#include <cmath>
#include <limits>

#include "library/images/ImageLoader.h"
#include "library/pdf/PageGeometry.h"
#include "library/pdf/PdfLibraryStartup.h"

namespace velquin::PageRenderer {

namespace {

// Renders page `pageIndex` of an unlocked PDF at the scale `scaleFor` gives for its
// displayed size; nothing when any step fails.
// Poppler's abort query: the payload is the address of the caller's RenderStop.
bool stopRequested(const QVariant& payload) {
  // The payload carries the RenderStop's address as an integer, which is turned back into a
  // pointer here.
  const auto* stop = reinterpret_cast<const RenderStop*>(payload.value<quintptr>());
  // A null address or an empty function means drawing goes on.
  return stop != nullptr && *stop && (*stop)();
}

// `scaleFor` maps the page's size in points to a scale, or to nothing to give up; thumbnail()
// derives the scale from the size, while image() passes a fixed one.
template <typename ScaleFor>
std::optional<QImage> renderPage(const QString& path, int pageIndex, const RenderStop& stop, ScaleFor scaleFor) {
  const auto document = openDocument(path);
  // A locked document or an out-of-range index gives nothing before a page is fetched.
  if (!document || document->isLocked() || pageIndex < 0 || pageIndex >= document->numPages()) return std::nullopt;
  const auto page = document->page(pageIndex);
  if (!page) return std::nullopt;
  const std::optional<double> scale = scaleFor(page->pageSizeF());
  if (!scale) return std::nullopt;
  QImage rendered = render(*page, *scale, stop);
  // render() reports every failure as a null image, which becomes nothing here.
  return rendered.isNull() ? std::nullopt : std::optional<QImage>(std::move(rendered));
}

}  // namespace

std::unique_ptr<Poppler::Document> openDocument(const QString& path) {
  // The library's shared profiles must exist before any page of this document is displayed.
  startPdfLibrary();
  auto document = Poppler::Document::load(path);
  if (!document) return nullptr;
  document->setRenderHint(Poppler::Document::Antialiasing, true);
  document->setRenderHint(Poppler::Document::TextAntialiasing, true);
  document->setPaperColor(Qt::white);
  return document;
}

QImage render(const Poppler::Page& page, std::optional<double> scale, const RenderStop& stop) {
  const QSizeF size = page.pageSizeF();
  const double pixelsPerPoint = scale.value_or(PageGeometry::automaticScale(size));
  const std::optional<QSize> pixels = PageGeometry::renderableSize(size, pixelsPerPoint);
  if (!pixels || !RenderLimits::fits(*pixels)) return {};
  // Checked before drawing so that an already stopped request costs no render.
  if (stop && stop()) return {};
  const double dpi = 72.0 * pixelsPerPoint;
  // Rotate0 adds no turn beyond the page's own rotation; the two null callbacks disable partial
  // updates, and the payload is the RenderStop's address.
  QImage image = page.renderToImage(dpi, dpi, 0, 0, pixels->width(), pixels->height(), Poppler::Page::Rotate0,
                                    nullptr, nullptr, &stopRequested,
                                    QVariant::fromValue(reinterpret_cast<quintptr>(&stop)));
  // A stop seen after the call may have cut the drawing short, and a size other than the computed
  // one breaks the promised pixel size, so both give a null image.
  if (image.isNull() || image.size() != *pixels || (stop && stop())) return {};
  // The library's output format is not fixed here, so every result is brought to the one format
  // callers get.
  image = image.convertToFormat(QImage::Format_RGB32);
  const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  return image;
}

std::optional<QImage> thumbnail(const QString& path, SupportedFileKind kind, int pageIndex, double maxPixelSize,
                                 const RenderStop& stop) {
  // NaN, infinity and sizes under one pixel are rejected before the file is opened.
  if (!std::isfinite(maxPixelSize) || maxPixelSize < 1) return std::nullopt;
  try {
    if (kind == SupportedFileKind::pdf) {
      return renderPage(path, pageIndex, stop, [&](QSizeF size) -> std::optional<double> {
        // For a 595 × 842 page and a maxPixelSize of 400, the scale is 400 / 842 ≈ 0.475, so the
        // long side becomes 400 pixels.
        const double longSide = std::max(size.width(), size.height());
        // Written as !(x > 0) so that a NaN long side is rejected as well.
        if (!(longSide > 0)) return std::nullopt;
        return maxPixelSize / longSide;
      });
    }
    // The size is cast to int only when it fits; a larger value falls through to nothing.
    if (kind == SupportedFileKind::image && maxPixelSize <= std::numeric_limits<int>::max()) {
      return ImageLoader::load(path, pageIndex, static_cast<int>(maxPixelSize));
    }
  } catch (...) {
    // Whatever the failure (a damaged file, memory running out), the page has no image.
  }
  return std::nullopt;
}

std::optional<QImage> image(const QString& path, SupportedFileKind kind, int pageIndex, double scale,
                            const RenderStop& stop) {
  try {
    if (kind == SupportedFileKind::pdf) {
      // The scale is not checked here; render() turns an unusable one into a null image and so
      // into nothing.
      return renderPage(path, pageIndex, stop, [&](QSizeF) -> std::optional<double> { return scale; });
    }
    // For images the scale and `stop` play no part.
    if (kind == SupportedFileKind::image) return ImageLoader::load(path, pageIndex);
  } catch (...) {
    // As for thumbnail(): no image, never an exception.
  }
  return std::nullopt;
}

}  // namespace velquin::PageRenderer
