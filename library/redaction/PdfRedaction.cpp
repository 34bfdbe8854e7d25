// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/PdfRedaction.h"

#include <poppler-qt6.h>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "library/documents/AnalysisError.h"
#include "library/pdf/PageRenderer.h"
#include "library/redaction/BoxDrawing.h"
#include "library/redaction/FileError.h"
#include "library/redaction/ImageRedaction.h"
#include "library/pdf/RasterPdfWriter.h"

namespace velquin::Redactor {

namespace {

FileError writeError(const std::system_error& error, const std::filesystem::path& target,
                     std::string_view action) {
  return FileError(FileError::Case::fileWriteUnknown, error.code().value(), target, action);
}

// One page rendered, boxed and flattened; empty when any step fails.
struct FlatPage {
  QByteArray jpeg;
  int pixelWidth = 0;
  int pixelHeight = 0;
};

std::optional<FlatPage> flattenedPage(const Poppler::Page& page, double width, double height,
                                      const std::vector<NormalizedRect>& boxes) {
  QImage rendered = PageRenderer::render(page, renderScale(width, height));
  if (rendered.isNull()) return std::nullopt;
  const std::optional<QImage> boxed = drawBoxes(std::move(rendered), boxes, false);
  if (!boxed) return std::nullopt;
  FlatPage flat{flattenAsJPEG(*boxed), boxed->width(), boxed->height()};
  if (flat.jpeg.isEmpty()) return std::nullopt;
  return flat;
}

}  // namespace

double renderScale(double width, double height) {
  return std::min(maxPixelSide / std::max(width, height), renderResolution / 72.0);
}

QByteArray flattenAsJPEG(const QImage& image) {
  QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  if (!pixels.textKeys().isEmpty() || pixels.colorSpace().isValid()) {
    QImage fresh(pixels.size(), QImage::Format_RGB32);
    if (fresh.isNull()) return {};
    for (int y = 0; y < pixels.height(); ++y) {
      std::memcpy(fresh.scanLine(y), pixels.constScanLine(y), std::size_t(pixels.bytesPerLine()));
    }
    pixels = std::move(fresh);
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  if (!buffer.open(QIODevice::WriteOnly)) return {};
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(flattenedJpegQuality);
  if (!writer.write(pixels)) return {};
  return jpeg;
}

void redactPDF(const AnalyzedDocument& document, const std::vector<Finding>& findings,
               const std::filesystem::path& target) {
  const std::unique_ptr<Poppler::Document> pdf =
      PageRenderer::openDocument(QFile::decodeName(QByteArray(document.url.c_str())));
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

  for (int index = 0; index < pageCount; ++index) {
    std::optional<FlatPage> flat;
    QSizeF size;
    {
      const std::unique_ptr<Poppler::Page> page = pdf->page(index);
      if (page) {
        size = page->pageSizeF();
        if (size.width() > 0 && size.height() > 0) {
          flat = flattenedPage(*page, size.width(), size.height(), boxesOnPage(findings, index));
        }
      }
    }
    if (!flat) {
      writer->discard();
      throw AnalysisError::unreadable();
    }
    try {
      writer->appendPage(std::string_view(flat->jpeg.constData(), std::size_t(flat->jpeg.size())),
                         flat->pixelWidth, flat->pixelHeight, size.width(), size.height());
    } catch (const std::system_error& error) {
      throw writeError(error, target, "Couldn't write the copy to");
    }
  }
  try {
    writer->finish();
  } catch (const std::system_error& error) {
    throw writeError(error, target, "Couldn't write the copy to");
  }
}

}  // namespace velquin::Redactor
