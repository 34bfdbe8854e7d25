// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/TextRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "library/detection/StopCheck.h"
#include "library/ocr/EngineImage.h"
#include "library/ocr/EnginePicture.h"
#include "library/ocr/OcrEnginePool.h"
#include "library/ocr/QuarterTurns.h"

namespace velquin::TextRecognizer {

namespace {

// A piece's first UTF-16 offset in the page text. The pointer aims into the `lines` given to
// assemble(), which outlive the segments.
struct Segment {
  std::int64_t start;
  const OCRPiece* piece;
};

// A line's vertical extent: the top is fixed by its first box and the bottom grows with each box
// that joins.
struct Line {
  double top;
  double bottom;
  std::vector<std::size_t> indices;
};

}  // namespace

std::vector<std::vector<std::size_t>> groupIntoLines(const std::vector<NormalizedRect>& boxes) {
  std::vector<std::size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The stable sort keeps boxes with equal tops in input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return boxes[a].y < boxes[b].y; });
  std::vector<Line> lines;
  for (std::size_t index : order) {
    const double top = boxes[index].y;
    const double bottom = top + boxes[index].height;
    if (!lines.empty()) {
      Line& line = lines.back();
      const double smaller = std::min(boxes[index].height, line.bottom - line.top);
      const double overlap = std::min(bottom, line.bottom) - std::max(top, line.top);
      // For a line spanning 0.10 to 0.14 and a box spanning 0.12 to 0.17: smaller is 0.04, overlap
      // is 0.02, and 0.02 >= 0.02, so the box joins. A zero-height box or line never joins, so
      // such a box starts its own line.
      if (smaller > 0 && smaller * 0.5 <= overlap) {
        line.indices.push_back(index);
        line.bottom = std::max(line.bottom, bottom);
        continue;
      }
    }
    lines.push_back(Line{top, bottom, {index}});
  }
  std::vector<std::vector<std::size_t>> result;
  result.reserve(lines.size());
  for (Line& line : lines) {
    std::stable_sort(line.indices.begin(), line.indices.end(),
                     [&](std::size_t a, std::size_t b) { return boxes[a].x < boxes[b].x; });
    result.push_back(std::move(line.indices));
  }
  return result;
}

std::vector<std::vector<OCRPiece>> orderedLines(const std::vector<OCRPiece>& pieces, int uprightDegrees) {
  std::vector<NormalizedRect> boxes;
  boxes.reserve(pieces.size());
  // Only these copies are turned for ordering; the returned pieces keep their stored boxes.
  for (const OCRPiece& piece : pieces) boxes.push_back(QuarterTurns::turnedBox(piece.box, uprightDegrees));
  std::vector<std::vector<OCRPiece>> lines;
  for (const auto& indices : groupIntoLines(boxes)) {
    std::vector<OCRPiece>& line = lines.emplace_back();
    for (std::size_t index : indices) line.push_back(pieces[index]);
  }
  return lines;
}

Recognition assemble(const std::vector<std::vector<OCRPiece>>& lines, const DetectFunction& detect) {
  Recognition recognition;
  std::vector<Segment> segments;
  ReadAgainstShape readAgainstShape;
  for (const auto& line : lines) {
    if (!recognition.text.isEmpty()) recognition.text += u'\n';
    for (std::size_t position = 0; position < line.size(); ++position) {
      if (position > 0) recognition.text += u'\t';
      // Recorded after the tab, so the start is the piece's first character.
      segments.push_back(Segment{recognition.text.size(), &line[position]});
      // The piece's offsets are local to it, so they are shifted by the piece's start in the page
      // text.
      for (std::int64_t offset : line[position].readAgainstShape) readAgainstShape.push_back(recognition.text.size() + offset);
      recognition.text += line[position].text;
    }
  }
  // The text is not changed after this, so the view stays valid through detection and box mapping.
  const std::u16string_view text(reinterpret_cast<const char16_t*>(recognition.text.constData()),
                                 static_cast<std::size_t>(recognition.text.size()));
  for (Detection& detection : detect(text, TextOrigin::recognized, readAgainstShape)) {
    LocatedDetection located{std::move(detection), {}};
    const Utf16Range range = located.detection.utf16Range;
    for (const Segment& segment : segments) {
      const std::int64_t end = segment.start + segment.piece->text.size();
      const std::int64_t lower = std::max(range.lowerBound, segment.start);
      const std::int64_t upper = std::min(range.upperBound, end);
      // The detection's range is clipped to each piece it overlaps and made piece-local. For
      // example, range 10 to 20 over a piece starting at 15 with 8 characters gives 0 to 5.
      if (lower >= upper) continue;
      const auto box = segment.piece->boxFor({lower - segment.start, upper - segment.start});
      if (box && !box->isEmpty()) located.boxes.push_back(*box);
    }
    recognition.located.push_back(std::move(located));
  }
  return recognition;
}

int sourceResolutionOf(const QImage& image) {
  // Dots per metre times 0.0254 gives dots per inch, e.g. 11811 gives 300. An unset density of 0
  // falls outside the range and also gives 300.
  const double dpi = image.dotsPerMeterX() * 0.0254;
  return dpi >= 70 && dpi <= 1200 ? static_cast<int>(std::lround(dpi)) : 300;
}

OcrEngine::Reading read(const QImage& image, std::optional<int> sourceResolution, std::optional<int> knownTurn,
                        EngineUse use) {
  // Preparing the picture takes a while on a large one: none starts after a stop.
  throwIfStopped(&OcrEngine::isStopping);
  // The picture is prepared before an engine is taken from the pool, so the preparation never
  // holds an engine.
  const EnginePicture picture = EnginePicture::of(image, sourceResolution.value_or(sourceResolutionOf(image)));
  return OcrEnginePool::shared(use).withEngine([&](OcrEngine& engine) {
    return engine.recognize(picture.grey, picture.mapping, picture.resolution, knownTurn);
  });
}

int uprightTurn(const QImage& image, int sourceResolution, EngineUse use) {
  const QImage grey = EngineImage::prepare(image);
  // A picture that cannot be prepared counts as upright.
  if (grey.isNull()) return 0;
  return OcrEnginePool::shared(use).withEngine(
      [&](OcrEngine& engine) { return engine.uprightTurn(grey, sourceResolution); });
}

Recognition recognize(const QImage& image, const DetectFunction& detect, std::optional<int> sourceResolution) {
  const OcrEngine::Reading reading = read(image, sourceResolution);
  return assemble(orderedLines(reading.pieces, reading.uprightDegrees), detect);
}

void warmUp() {
  // Only std::exception and its subclasses are caught; the detect function returns nothing, so
  // only starting the engine and one reading are exercised.
  try {
    QImage blank(64, 32, QImage::Format_RGB32);
    if (blank.isNull()) return;
    blank.fill(Qt::white);
    recognize(blank, [](std::u16string_view, TextOrigin, const ReadAgainstShape&) { return std::vector<Detection>{}; });
  } catch (const std::exception&) {
  }
}

}  // namespace velquin::TextRecognizer
