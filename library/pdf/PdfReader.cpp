// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/PdfReader.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "library/documents/AnalysisError.h"
#include "library/pdf/PageGeometry.h"
#include "library/pdf/PageRenderer.h"
#include "library/pdf/PagePictures.h"
#include "library/pdf/RenderChild.h"

namespace velquin::PdfReader {

namespace {

std::u16string_view utf16(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size())};
}

// Whether most of `box` lies under the boxes of the text layer's detections.
bool underTextLayerFinding(const NormalizedRect& box, const std::vector<LocatedDetection>& layer) {
  const QRectF area(box.x, box.y, box.width, box.height);
  double covered = 0;
  for (const LocatedDetection& located : layer) {
    for (const NormalizedRect& other : located.boxes) {
      const QRectF common = area.intersected(QRectF(other.x, other.y, other.width, other.height));
      covered += common.width() * common.height();
    }
  }
  return covered > 0.5 * area.width() * area.height();
}

// The recognised pictures of a text page after its text layer: their text
// follows the layer's after a blank line, and their detections come after the
// layer's, with ranges into the joined text. A picture's detection whose every
// box lies under a detection of the text layer is that value read again (the
// invisible text a scanner lays over its page image) and is left out.
void addPictures(AnalyzedPageDraft& draft, TextRecognizer::Recognition pictures) {
  if (pictures.text.isEmpty()) return;
  draft.text += QStringLiteral("\n\n");
  const auto offset = static_cast<std::int64_t>(draft.text.size());
  draft.text += pictures.text;
  const std::vector<LocatedDetection> layer = draft.located;
  for (LocatedDetection& located : pictures.located) {
    if (!located.boxes.empty() &&
        std::all_of(located.boxes.begin(), located.boxes.end(),
                    [&](const NormalizedRect& box) { return underTextLayerFinding(box, layer); })) {
      continue;
    }
    located.detection.utf16Range.lowerBound += offset;
    located.detection.utf16Range.upperBound += offset;
    draft.located.push_back(std::move(located));
  }
}

}  // namespace

int nonWhitespaceCharacterCount(const QString& text) {
  if (text.isEmpty()) return 0;
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return 0;
  const auto* units = reinterpret_cast<const UChar*>(text.constData());
  const auto length = static_cast<int32_t>(text.size());
  const icu::UnicodeString unicode(false, units, length);
  clusters->setText(unicode);
  int count = 0;
  for (int32_t start = clusters->first(), end = clusters->next(); end != icu::BreakIterator::DONE;
       start = end, end = clusters->next()) {
    UChar32 first = 0;
    int32_t at = start;
    U16_NEXT(units, at, length, first);
    if (!u_isUWhiteSpace(first)) ++count;
  }
  return count;
}

AnalyzedPageDraft pdfTextPage(const PdfTextLayer& layer, QSizeF pageSize,
                              const TextRecognizer::DetectFunction& detect) {
  AnalyzedPageDraft draft;
  draft.size = pageSize;
  draft.source = TextSource::pdfText;
  draft.text = layer.text();
  for (Detection& detection : detect(utf16(draft.text), TextOrigin::typed, {})) {
    std::vector<NormalizedRect> boxes = layer.boxesFor(detection.utf16Range, pageSize);
    draft.located.push_back({std::move(detection), std::move(boxes)});
  }
  return draft;
}

AnalyzedPageDraft ocrPage(const Poppler::Page& page, const QString& path, RenderChild& child,
                          const TextRecognizer::DetectFunction& detect) {
  const QSizeF size = page.pageSizeF();
  // A rendered page is opaque, on white paper, and recognition reads only its grey
  // values; receiving just those holds a quarter of the rendered page's memory,
  // which counts when several pages are read at once.
  const QImage image = PagePictures::drawnInGrey(path, page.index(), child);
  const double scale = static_cast<double>(image.width()) / size.width();
  TextRecognizer::Recognition recognition =
      TextRecognizer::recognize(image, detect, static_cast<int>(std::lround(72.0 * scale)));
  AnalyzedPageDraft draft;
  draft.size = size;
  draft.source = TextSource::ocr;
  draft.text = std::move(recognition.text);
  draft.located = std::move(recognition.located);
  return draft;
}

std::unique_ptr<Poppler::Document> openForAnalysis(const QString& path) {
  auto document = PageRenderer::openDocument(path);
  if (!document) throw AnalysisError::unreadable();
  if (document->isLocked()) throw AnalysisError::passwordProtected();
  if (document->numPages() <= 0) throw AnalysisError::noPages();
  return document;
}

AnalyzedPageDraft readPage(const Poppler::Document& document, const QString& path, int index, RenderChild& child,
                           const TextRecognizer::DetectFunction& detect) {
  const auto page = document.page(index);
  if (!page) throw AnalysisError::unreadable();
  const PdfTextLayer layer(*page);
  if (nonWhitespaceCharacterCount(layer.text()) < kTextLayerThreshold) return ocrPage(*page, path, child, detect);
  AnalyzedPageDraft draft = pdfTextPage(layer, page->pageSizeF(), detect);
  if (std::optional<TextRecognizer::Recognition> pictures = PagePictures::recognize(path, index, child, detect)) {
    addPictures(draft, std::move(*pictures));
  }
  return draft;
}

std::vector<AnalyzedPageDraft> analyzePDF(const QString& path, const TextRecognizer::DetectFunction& detect,
                                          const Progress& progress) {
  const auto document = openForAnalysis(path);
  const int count = document->numPages();
  RenderChild child;
  std::vector<AnalyzedPageDraft> drafts;
  for (int index = 0; index < count; ++index) {
    if (progress) progress(index, count);
    drafts.push_back(readPage(*document, path, index, child, detect));
  }
  return drafts;
}

}  // namespace velquin::PdfReader
