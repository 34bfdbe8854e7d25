// SPDX-License-Identifier: GPL-3.0-or-later
// Reads all text lines of an image the way the engine reads small text best.
//
// read():
//   1. prepares the image (EngineImage::prepare: grey, on white, dark themes
//      inverted);
//   2. turns it upright when its text lines slant (TextSkew: photographed and
//      scanned pages);
//   3. enlarges it by TextScale::scaleFor() of its component heights (Lanczos),
//      so that screen text of 11 to 16 pixels reaches the engine at a size it
//      reads reliably, and tells the engine the resolution scaled alike;
//   4. reads its page layout and lines once.
// Steps 2 and 3 are left out for a frame of TextScale::kMaximumScaledPixels or
// more, which could not be enlarged anyway; so the extra memory of a reading
// stays within a few copies of that budget.
// Every box is mapped back to fractions of the original image (EngineMapping).
// Lines come in the engine's order. A null or empty image gives no lines.
#pragma once

#include <QImage>

#include <vector>

#include "library/ocr/OcrEngine.h"
#include "library/ocr/OcrPiece.h"

namespace velquin::OcrReading {

std::vector<OCRPiece> read(OcrEngine& engine, const QImage& image, int sourceResolution);

}  // namespace velquin::OcrReading
