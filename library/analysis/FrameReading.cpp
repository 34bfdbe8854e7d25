// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/analysis/FrameReading.h"

#include <utility>
#include <vector>

#include "library/analysis/FrameBands.h"
#include "library/analysis/PageWorkers.h"

namespace velquin {

namespace {

TextRecognizer::Recognition bandedRecognition(const QImage& frame, const FrameBands::Layout& layout,
                                              const TextRecognizer::DetectFunction& detect, int workers,
                                              const BandProgress& bandProgress) {
  const int count = static_cast<int>(layout.bands.size());
  const int resolution = TextRecognizer::sourceResolutionOf(frame);
  std::vector<std::vector<OCRPiece>> lines;
  lines.reserve(layout.bands.size());
  PageWorkers::forEachInOrder(
      count, workers,
      [&](int) {
        return [&](int index) {
          return TextRecognizer::read(FrameBands::view(frame, layout.bands[static_cast<std::size_t>(index)]),
                                      resolution);
        };
      },
      [&](int index) {
        if (bandProgress) bandProgress(index, count);
      },
      [&](int, std::vector<OCRPiece> band) { lines.push_back(std::move(band)); });
  const std::vector<OCRPiece> merged = FrameBands::merged(layout.bands, frame.height(), std::move(lines));
  return TextRecognizer::assemble(TextRecognizer::orderedLines(merged), detect);
}

}  // namespace

AnalyzedPageDraft readFrame(const QImage& frame, const TextRecognizer::DetectFunction& detect,
                            std::int64_t pixelBudget, int workers, const BandProgress& bandProgress) {
  const FrameBands::Layout layout = FrameBands::layoutOf(frame, pixelBudget);
  TextRecognizer::Recognition recognition = layout.bands.empty()
                                                ? TextRecognizer::recognize(frame, detect)
                                                : bandedRecognition(frame, layout, detect, workers, bandProgress);
  AnalyzedPageDraft draft;
  draft.source = TextSource::ocr;
  draft.size = QSizeF(frame.width(), frame.height());
  draft.text = std::move(recognition.text);
  draft.located = std::move(recognition.located);
  return draft;
}

}  // namespace velquin
