// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/PageRasterizer.h"

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include <QFile>
#include <cmath>

#include "library/pdf/PageGeometry.h"
#include "library/pdf/PdfLibraryStartup.h"
#include "library/pdf/PictureRegions.h"

namespace velquin {

namespace {

// The library's messages about damaged documents are not shown: a page that cannot
// be drawn is reported by its caller as unreadable.
void ignoreLibraryMessage(ErrorCategory, Goffset, const char*) {}

// The settings of PageRenderer's documents: antialiased text and graphics on white
// paper, no font hinting, opaque 32-bit pixels.
std::unique_ptr<SplashOutputDev> pageRendererLikeOutput(PDFDoc& document) {
  // Every channel 255, so the paper the pages are drawn on is opaque white.
  SplashColor white;
  white[0] = white[1] = white[2] = white[3] = 255;
  // Arguments: XBGR8 pixels, rows padded to 4 bytes, no reverse video, the white paper above, rows
  // stored top-down, default thin-line mode, no overprint preview.
  auto output = std::make_unique<SplashOutputDev>(splashModeXBGR8, 4, false, white, true, splashThinLineDefault, false);
  output->setFontAntialias(true);
  output->setVectorAntialias(true);
  output->setFreeTypeHinting(false, false);
  // Binds the output to this document before any page is displayed; render() draws every page
  // through this same output, which is why open() runs it once.
  output->startDoc(&document);
  return output;
}

// The library's abort query: `data` is the caller's RenderStop.
bool stopRequested(void* data) {
  // `data` is the address render() passes to displayPageSlice; an empty RenderStop counts as never
  // stopping.
  const auto* stop = static_cast<const RenderStop*>(data);
  return *stop && (*stop)();
}

}  // namespace

// Members are destroyed in reverse order: the output first, then the document it was started on,
// and the library settings last.
struct PageRasterizer::State {
  // Keeps the library's shared settings alive for as long as the document is used.
  GlobalParamsIniter library{&ignoreLibraryMessage};
  std::unique_ptr<PDFDoc> document;
  std::unique_ptr<SplashOutputDev> output;
};

std::unique_ptr<PageRasterizer> PageRasterizer::open(const QString& path) {
  startPdfLibrary();
  auto state = std::make_unique<State>();
  // The path is turned into the local file-name encoding that the library's file opening expects.
  state->document = std::make_unique<PDFDoc>(std::make_unique<GooString>(QFile::encodeName(path).toStdString()));
  if (!state->document->isOk()) return nullptr;
  state->output = pageRendererLikeOutput(*state->document);
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<PageRasterizer>(new PageRasterizer(std::move(state)));
}

PageRasterizer::PageRasterizer(std::unique_ptr<State> state) : state_(std::move(state)) {}

PageRasterizer::~PageRasterizer() = default;

int PageRasterizer::pageCount() const { return state_->document->getNumPages(); }

std::optional<QSizeF> PageRasterizer::pageSize(int index) const {
  // The index is checked here because the library numbers its pages from 1.
  if (index < 0 || index >= pageCount()) return std::nullopt;
  const Page* page = state_->document->getPage(index + 1);
  if (page == nullptr) return std::nullopt;
  const int rotation = page->getRotate();
  // A quarter turn swaps the sides: an A4 crop box of 595 × 842 points rotated 90 becomes 842 ×
  // 595.
  if (rotation == 90 || rotation == 270) return QSizeF(page->getCropHeight(), page->getCropWidth());
  return QSizeF(page->getCropWidth(), page->getCropHeight());
}

QImage PageRasterizer::render(int index, double scale, const RenderStop& stop) {
  const std::optional<QSizeF> size = pageSize(index);
  if (!size) return {};
  // This rejects a zero, negative or non-finite scale, an empty page and a bitmap over the pixel
  // limit before anything is drawn.
  const std::optional<QSize> pixels = PageGeometry::renderableSize(*size, scale);
  if (!pixels || !RenderLimits::fits(*pixels)) return {};
  // At a scale of 2 pixels per point this gives 144 dpi.
  const double dpi = 72.0 * scale;
  // Rotation 0 adds nothing to the page's own rotation; the crop box rather than the media box
  // fills a slice starting at (0, 0) of exactly the computed pixel size. The const_cast is needed
  // only because the callback data is a void pointer; stopRequested only reads through it.
  state_->document->displayPageSlice(state_->output.get(), index + 1, dpi, dpi, 0, false, true, false, 0, 0,
                                     pixels->width(), pixels->height(), &stopRequested,
                                     const_cast<RenderStop*>(&stop));
  // A drawing ended by `stop` leaves a partly drawn bitmap, so it is not returned.
  if (stop && stop()) return {};
  SplashBitmap* bitmap = state_->output->getBitmap();
  // The bitmap is wrapped as is, so its mode, size and row length must exactly match what the
  // QImage below assumes.
  if (bitmap == nullptr || bitmap->getMode() != splashModeXBGR8 || bitmap->getWidth() != pixels->width() ||
      bitmap->getHeight() != pixels->height() || bitmap->getRowSize() != 4 * pixels->width()) {
    return {};
  }
  // This QImage constructor uses the buffer without copying it.
  QImage image(bitmap->getDataPtr(), pixels->width(), pixels->height(), bitmap->getRowSize(), QImage::Format_RGB32);
  // 144 dpi / 0.0254 gives 5669 dots per meter.
  const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  return image;
}

std::optional<std::vector<QRectF>> PageRasterizer::pictures(int index, const RenderStop& stop) {
  return PictureRegions::find(*state_->document, index, stop);
}

}  // namespace velquin
