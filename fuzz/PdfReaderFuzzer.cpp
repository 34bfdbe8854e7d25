// SPDX-License-Identifier: GPL-3.0-or-later
// The reading of analyzePDF over arbitrary file contents, text layer only: the
// document checks, then for each page (at most kPages) its text layer and
// pdfTextPage(). Pages the reader would render and recognise are left out, since
// text recognition is not the code under test.
//
// `detect` returns the detection engine's results plus a range over the whole text
// and over every word, so boxes are asked for arbitrary ranges as well.
//
// Contract: nothing throws; every located detection lies inside the page text with
// its value equal to the text there; on a page of positive size every box is finite.
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFile.h"
#include "library/detection/DetectionEngine.h"
#include "library/pdf/PageRenderer.h"
#include "library/pdf/PdfReader.h"
#include "library/pdf/PdfTextLayer.h"

using namespace velquin;

namespace {

constexpr int kPages = 16;
constexpr std::size_t kWordRanges = 64;

void quiet(const QString&, const QVariant&) {}

std::vector<Detection> detect(std::u16string_view text, TextOrigin origin, const ReadAgainstShape& readAgainstShape) {
  static const DetectionEngine engine;
  std::vector<Detection> detections = engine.detect(text, origin, {}, readAgainstShape);
  const auto add = [&](std::size_t from, std::size_t to) {
    detections.push_back(Detection{DetectionCategory::customTerm,
                                   {static_cast<std::int64_t>(from), static_cast<std::int64_t>(to)},
                                   std::u16string(text.substr(from, to - from))});
  };
  if (!text.empty()) add(0, text.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size() && detections.size() < kWordRanges; ++i) {
    if (i == text.size() || text[i] == u' ' || text[i] == u'\n') {
      if (i > start) add(start, i);
      start = i + 1;
    }
  }
  return detections;
}

void checkDraft(const AnalyzedPageDraft& draft, QSizeF size) {
  const auto length = draft.text.size();
  for (const LocatedDetection& located : draft.located) {
    const Utf16Range range = located.detection.utf16Range;
    VELQUIN_FUZZ_CHECK(0 <= range.lowerBound && range.lowerBound <= range.upperBound && range.upperBound <= length,
                       "detection outside the page text");
    VELQUIN_FUZZ_CHECK(QString::fromStdU16String(located.detection.value) == draft.text.mid(range.lowerBound, range.length()),
                       "detection value differs from the page text");
    if (size.width() <= 0 || size.height() <= 0) continue;
    for (const NormalizedRect& box : located.boxes) {
      VELQUIN_FUZZ_CHECK(std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
                             std::isfinite(box.height),
                         "box is not finite");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Poppler::setDebugErrorFunction(quiet, QVariant());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = QString::fromStdString(fuzz::writeScratchFile("document.pdf", data, size).string());
  const std::unique_ptr<Poppler::Document> document = PageRenderer::openDocument(path);
  if (!document || document->isLocked()) return 0;
  const int count = document->numPages();
  for (int index = 0; index < count && index < kPages; ++index) {
    const std::unique_ptr<Poppler::Page> page = document->page(index);
    if (!page) return 0;
    const PdfTextLayer layer(*page);
    if (PdfReader::nonWhitespaceCharacterCount(layer.text()) < PdfReader::kTextLayerThreshold) continue;
    const QSizeF pageSize = page->pageSizeF();
    const AnalyzedPageDraft draft = PdfReader::pdfTextPage(layer, pageSize, detect);
    VELQUIN_FUZZ_CHECK(draft.text == layer.text(), "page text differs from its text layer");
    checkDraft(draft, pageSize);
  }
  return 0;
}
