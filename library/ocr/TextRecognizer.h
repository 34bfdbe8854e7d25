// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the text of an image and places every detection on it.
//
// recognize() makes the image's EnginePicture (upright, enlarged to the text size
// the engine reads best) outside the engine's lock, reads it with the shared
// engine for whole pictures (OcrEnginePool), puts the recognised lines into reading order as the
// page reads upright (orderedLines with the engine's turn), joins them into the page text (pieces of one visual line
// separated by "\t", visual lines by "\n"), runs `detect` over that text as
// recognised text (TextOrigin::recognized) with the offsets of the characters
// the engine read against their shape (OCRPiece::readAgainstShape), and
// gives each detection one box per piece it touches, in reading order (a piece
// whose part of the range has no box, or only an empty one, adds none: a
// detection left without boxes is an unlocated finding, never a covered one). Ranges are UTF-16 offsets of
// the page text; boxes are fractions of the original image, top-left origin. The
// engine's errors (OcrError) are thrown on.
//
// read() is the recognition of recognize() without the assembly: the engine's
// lines of `image` in the engine's order, boxes as fractions of the image, and
// the turn that stood its text upright; with a `knownTurn` the image is turned by
// it and read without looking for its orientation. read() and uprightTurn() use an
// engine of the pool for `use`.
//
// uprightTurn() is the clockwise turn (0, 90, 180 or 270) that stands the text of
// `image` upright, judged by the engine (OcrEngine::uprightTurn) on the image as
// it is, prepared but not enlarged.
//
// orderedLines() takes pieces whose boxes are fractions of a picture that reads
// upright once turned clockwise by `uprightDegrees`, and groups them by the
// reading-order rule in that upright view, so a label printed above its value
// comes before it however the picture is stored; the pieces keep their boxes.
//
// groupIntoLines() is the reading-order rule: boxes sorted by top edge (stably)
// join the most recent line when their vertical overlap is at least half of the
// smaller of the box height and the line height; a line keeps its top and grows
// its bottom; within a line, boxes are sorted by left edge (stably).
//
// After OcrEngine::stopAll(), recognize() and read() throw WorkStopped before they
// prepare the picture, and a recognition under way ends as OcrEngine says.
//
// warmUp() starts the shared engine and recognises a blank 64 x 32 image; it never
// fails. Everything here is safe to call from any thread.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/TextOrigin.h"
#include "library/documents/AnalyzedPageDraft.h"
#include "library/documents/NormalizedRect.h"
#include "library/ocr/OcrEngine.h"
#include "library/ocr/OcrPiece.h"

namespace velquin::TextRecognizer {

// The detections in a page text, told where the text came from and, for a
// recognised text, which of its characters were read against their shape.
using DetectFunction = std::function<std::vector<Detection>(std::u16string_view text, TextOrigin origin,
                                                            const ReadAgainstShape& readAgainstShape)>;

struct Recognition {
  QString text;
  std::vector<LocatedDetection> located;

  friend bool operator==(const Recognition&, const Recognition&) = default;
};

// `sourceResolution` in pixels per inch, a hint used only where the letters of
// the image cannot be measured (EnginePicture); without one, the image's own
// density when it lies within 70...1200 dpi, else 300.
Recognition recognize(const QImage& image, const DetectFunction& detect,
                      std::optional<int> sourceResolution = std::nullopt);

OcrEngine::Reading read(const QImage& image, std::optional<int> sourceResolution = std::nullopt,
                        std::optional<int> knownTurn = std::nullopt, EngineUse use = EngineUse::wholePicture);

int uprightTurn(const QImage& image, int sourceResolution, EngineUse use = EngineUse::wholePicture);

// The text assembly and box mapping of recognize() over pieces already in
// reading order.
Recognition assemble(const std::vector<std::vector<OCRPiece>>& lines, const DetectFunction& detect);

std::vector<std::vector<OCRPiece>> orderedLines(const std::vector<OCRPiece>& pieces, int uprightDegrees = 0);

std::vector<std::vector<std::size_t>> groupIntoLines(const std::vector<NormalizedRect>& boxes);

int sourceResolutionOf(const QImage& image);

void warmUp();

}  // namespace velquin::TextRecognizer
