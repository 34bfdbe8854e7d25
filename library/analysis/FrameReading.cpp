// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/analysis/FrameReading.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "library/analysis/FrameBands.h"
#include "library/analysis/FrameOrientation.h"
#include "library/analysis/PageWorkers.h"
#include "library/ocr/EngineImage.h"
#include "library/ocr/OcrEnginePool.h"
#include "library/ocr/QuarterTurns.h"

namespace velquin {

namespace {

// The piece with its boxes taken from the upright view back to the stored frame.
OCRPiece stored(OCRPiece piece, int uprightDegrees) {
  const int back = 360 - uprightDegrees;
  piece.box = QuarterTurns::turnedBox(piece.box, back);
  for (OcrSymbol& symbol : piece.symbols) symbol.box = QuarterTurns::turnedBox(symbol.box, back);
  return piece;
}

// What one band's worker found: the band's lines, and the letters in the rows it
// shares with the band before that neither band holds whole.
struct BandReading {
  std::vector<OCRPiece> pieces;
  std::vector<NormalizedRect> crossing;
};

// Letters taller than this many pixels are read at this height: the recogniser
// reads very large letters poorly, and shrinking a region never loses them.
constexpr int kTallLetterHeight = 64;

// The lines of `region` of the upright view, read without a turn of its own.
std::vector<OCRPiece> readRegion(const QImage& frame, const QRect& region, int turn, int resolution) {
  QImage part = QuarterTurns::uprightPart(frame, region, turn);
  if (part.isNull()) return {};
  const double letters = region.height() / 2.0;
  if (letters > kTallLetterHeight) {
    const double scale = kTallLetterHeight / letters;
    part = EngineImage::resampled(EngineImage::greyOnWhite(part),
                                  QSize(std::max(1, static_cast<int>(part.width() * scale)),
                                        std::max(1, static_cast<int>(part.height() * scale))));
  }
  return TextRecognizer::read(part, resolution, 0, EngineUse::band).pieces;
}

TextRecognizer::Recognition bandedRecognition(const QImage& frame, const FrameBands::Layout& layout, int turn,
                                              int resolution, const TextRecognizer::DetectFunction& detect,
                                              int workers, const BandProgress& bandProgress) {
  const int count = static_cast<int>(layout.bands.size());
  const QSize upright = QuarterTurns::uprightSize(frame.size(), turn);
  std::vector<std::vector<OCRPiece>> lines;
  std::vector<NormalizedRect> crossing;
  lines.reserve(layout.bands.size());
  PageWorkers::forEachInOrder(
      count, workers,
      [&](int) {
        return [&](int index) {
          const auto at = static_cast<std::size_t>(index);
          BandReading reading;
          reading.pieces = TextRecognizer::read(FrameBands::picture(frame, layout.bands[at], turn), resolution, 0, EngineUse::band).pieces;
          if (index > 0) {
            const FrameBands::Band strip = FrameBands::sharedStrip(layout.bands, at, layout.overlap);
            reading.crossing = FrameBands::crossingLetters(FrameBands::picture(frame, strip, turn), strip,
                                                           layout.bands[at].top, layout.bands[at - 1].bottom(),
                                                           upright);
          }
          return reading;
        };
      },
      [&](int index) {
        if (bandProgress) bandProgress(index, count);
      },
      [&](int, BandReading band) {
        lines.push_back(std::move(band.pieces));
        crossing.insert(crossing.end(), band.crossing.begin(), band.crossing.end());
      });
  FrameBands::Merge merge = FrameBands::merged(layout.bands, upright.height(), std::move(lines));
  merge.cut.insert(merge.cut.end(), crossing.begin(), crossing.end());
  // Lines taller than the overlap that a band edge cut are read again whole.
  std::vector<OCRPiece> reread;
  for (const QRect& region : FrameBands::rereadRegions(merge.cut, upright)) {
    for (OCRPiece& piece : FrameBands::regionLines(region, upright, readRegion(frame, region, turn, resolution),
                                                   merge.cut, merge.lines)) {
      reread.push_back(std::move(piece));
    }
  }
  std::vector<OCRPiece> pieces;
  pieces.reserve(merge.lines.size() + reread.size());
  for (OCRPiece& piece : merge.lines) pieces.push_back(stored(std::move(piece), turn));
  for (OCRPiece& piece : reread) pieces.push_back(stored(std::move(piece), turn));
  return TextRecognizer::assemble(TextRecognizer::orderedLines(pieces, turn), detect);
}

}  // namespace

AnalyzedPageDraft readFrame(QImage frame, const TextRecognizer::DetectFunction& detect,
                            std::int64_t pixelBudget, int workers, const BandProgress& bandProgress) {
  const QSize size = frame.size();
  const bool whole = FrameBands::layout(size, 0, pixelBudget).bands.empty();
  TextRecognizer::Recognition recognition;
  if (whole) {
    recognition = TextRecognizer::recognize(frame, detect);
  } else {
    // The bands read the grey picture the engine reads anyway: a quarter of the
    // memory of a colour frame, which is let go at once.
    const int resolution = TextRecognizer::sourceResolutionOf(frame);
    frame = EngineImage::greyOnWhite(frame);
    const int turn = FrameOrientation::uprightTurnOf(frame, resolution);
    recognition = bandedRecognition(frame, FrameBands::layoutOf(frame, pixelBudget, turn), turn, resolution, detect,
                                    workers, bandProgress);
    // Up to eight band engines would otherwise stay beside the copy of this
    // picture that usually follows; the memory they held goes back to the system.
    OcrEnginePool::shared(EngineUse::band).releaseIdleEngines();
    PageWorkers::returnFreedMemory();
  }
  AnalyzedPageDraft draft;
  draft.source = TextSource::ocr;
  draft.size = QSizeF(size);
  draft.text = std::move(recognition.text);
  draft.located = std::move(recognition.located);
  return draft;
}

}  // namespace velquin
