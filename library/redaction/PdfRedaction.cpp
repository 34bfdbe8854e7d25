// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/PdfRedaction.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>

#include "library/analysis/PageWorkers.h"
#include "library/documents/AnalysisError.h"
#include "library/documents/QtFileName.h"
#include "library/images/JpegEncoder.h"
#include "library/pdf/PageRasterizer.h"
#include "library/pdf/PageRenderer.h"
#include "library/redaction/BoxDrawing.h"
#include "library/redaction/FileError.h"
#include "library/redaction/ImageRedaction.h"
#include "library/redaction/Redactor.h"
#include "library/pdf/RasterPdfWriter.h"

namespace velquin::Redactor {

namespace {

FileError writeError(const std::system_error& error, const std::filesystem::path& target,
                     std::string_view action) {
  return FileError(FileError::Case::fileWriteUnknown, error.code().value(), target, action);
}

// One page rendered, boxed and flattened, with its displayed size in points.
struct FlatPage {
  QByteArray jpeg;
  int pixelWidth = 0;
  int pixelHeight = 0;
  QSizeF size;
};

// Page `index` as it goes into the copy, drawn by `pages`; nothing when the page
// cannot be fetched, rendered, boxed or encoded. The boxes are burnt into the
// rasterizer's own bitmap, which the next page draws over.
std::optional<FlatPage> flattenedPage(PageRasterizer& pages, int index, const std::vector<Finding>& findings) {
  const std::optional<QSizeF> size = pages.pageSize(index);
  if (!size) return std::nullopt;
  static const RenderStop stopped = &isStopping;
  QImage rendered = pages.render(index, renderScale(size->width(), size->height()), stopped);
  if (rendered.isNull()) return std::nullopt;
  const std::optional<QImage> boxed = drawBoxes(std::move(rendered), boxesOnPage(findings, index), false);
  if (!boxed) return std::nullopt;
  FlatPage flat{flattenAsJPEG(*boxed), boxed->width(), boxed->height(), *size};
  if (flat.jpeg.isEmpty()) return std::nullopt;
  return flat;
}

}  // namespace

double renderScale(double width, double height) {
  return std::min(maxPixelSide / std::max(width, height), renderResolution / 72.0);
}

QByteArray flattenAsJPEG(const QImage& image) { return JpegEncoder::encode(image, flattenedJpegQuality); }

void redactPDF(const AnalyzedDocument& document, const std::vector<Finding>& findings,
               const std::filesystem::path& target) {
  const QtFileName name(document.url);
  const QString& path = name.text();
  const std::unique_ptr<Poppler::Document> pdf = PageRenderer::openDocument(path);
  if (!pdf) throw AnalysisError::unreadable();
  if (pdf->isLocked()) throw AnalysisError::passwordProtected();
  const int pageCount = pdf->numPages();
  if (pageCount <= 0) throw AnalysisError::unreadable();

  std::optional<RasterPdfWriter> writer;
  try {
    writer.emplace(target);
  } catch (const std::system_error& error) {
    throw writeError(error, target, "Couldn't create the copy at");
  }

  // Pages are rendered by the page workers, each with its own rasterizer, and
  // appended strictly in page order.
  PageWorkers::forEachInOrder(
      pageCount, PageWorkers::count(),
      [&](int) {
        return [&findings, pages = PageRasterizer::open(path)](int index) {
          return pages ? flattenedPage(*pages, index, findings) : std::nullopt;
        };
      },
      [&](int) { throwIfStopping(target); },
      [&](int, std::optional<FlatPage> flat) {
        throwIfStopping(target);
        if (!flat) {
          writer->discard();
          throw AnalysisError::unreadable();
        }
        try {
          writer->appendPage(std::string_view(flat->jpeg.constData(), std::size_t(flat->jpeg.size())),
                             flat->pixelWidth, flat->pixelHeight, flat->size.width(), flat->size.height());
        } catch (const std::system_error& error) {
          throw writeError(error, target, "Couldn't write the copy to");
        }
      });
  try {
    writer->finish();
  } catch (const std::system_error& error) {
    throw writeError(error, target, "Couldn't write the copy to");
  }
}

}  // namespace velquin::Redactor
