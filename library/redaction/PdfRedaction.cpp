// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/PdfRedaction.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "library/analysis/PageWorkers.h"
#include "library/documents/AnalysisError.h"
#include "library/documents/QtFileName.h"
#include "library/images/JpegEncoder.h"
#include "library/pdf/RenderChild.h"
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

// A page as it goes into the copy, or why it cannot.
struct PageOutcome {
  std::optional<FlatPage> flat;
  std::string reason;
};

PageOutcome failedPage(std::string reason) { return PageOutcome{std::nullopt, std::move(reason)}; }

// Page `index` as it goes into the copy, drawn by `child`; nothing, with the
// reason, when the page cannot be drawn, boxed or encoded. The boxes are burnt
// into the child's own buffer, which the next page is received into; the rows of
// that buffer are let go as they are encoded, so a worker holds about a band of
// a page's pixels however many workers encode at once, and none while it waits.
PageOutcome flattenedPage(RenderChild& child, const QString& path, int index, const std::vector<Finding>& findings) {
  static const RenderStop stopped = &isStopping;
  const RenderProtocol::Request request{path, index, maxPixelSide, renderResolution / 72.0,
                                        RenderProtocol::Format::rgb32};
  RenderChild::Result drawn = child.render(request, stopped);
  if (!drawn.page) return failedPage(RenderChild::reason(drawn.failure, index));
  const QSizeF size = drawn.page->size;
  const std::optional<QImage> boxed = drawBoxes(std::move(drawn.page->image), boxesOnPage(findings, index), false);
  if (!boxed) return failedPage(RenderChild::reason(RenderChild::Failure::drawingFailed, index));
  const qsizetype rowBytes = boxed->bytesPerLine();
  FlatPage flat{flattenAsJPEG(*boxed, [&](int rows) { child.releasePixels(rows * std::int64_t(rowBytes)); }),
                boxed->width(), boxed->height(), size};
  child.releasePixels();
  if (flat.jpeg.isEmpty()) return failedPage(RenderChild::reason(RenderChild::Failure::drawingFailed, index));
  return PageOutcome{std::move(flat), {}};
}

}  // namespace

double renderScale(double width, double height) {
  return std::min(maxPixelSide / std::max(width, height), renderResolution / 72.0);
}

QByteArray flattenAsJPEG(const QImage& image, const JpegEncoder::RowsEncoded& rowsEncoded) {
  return JpegEncoder::encode(image, flattenedJpegQuality, rowsEncoded);
}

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

  // Pages are drawn by the page workers, each through a render child of its own,
  // and appended strictly in page order.
  PageWorkers::forEachInOrder(
      pageCount, PageWorkers::count(),
      [&](int) {
        return [&findings, &path, child = std::make_unique<RenderChild>()](int index) {
          return flattenedPage(*child, path, index, findings);
        };
      },
      [&](int) { throwIfStopping(target); },
      [&](int, PageOutcome page) {
        throwIfStopping(target);
        std::optional<FlatPage>& flat = page.flat;
        if (!flat) {
          writer->discard();
          throw AnalysisError::unreadable(page.reason);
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
