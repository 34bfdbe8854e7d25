// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the redacted copy of an image file.
//
// The original's frames are decoded one at a time through a single FrameSequence,
// upright and at full size; each gets the boxes of the findings on its page index
// (drawBoxes, keeping alpha as the ImageOutput says; a frame decoded in the
// canvas's format is burnt in place, so a frame is held once, not twice) and goes to an ImageWriter of
// the output type. TIFF and GIF copies hold every frame, other types only the
// first; a GIF copy keeps the original's loop count (loop forever without one) and
// frame delays. The encoded bytes carry none of the original's metadata: nothing
// but pixels reaches the encoder, and JPEG and PNG bytes also pass the metadata
// strippers. The copy is written atomically, only once complete.
//
// Returns the number of the original's frames the copy leaves out (for an animated
// PNG, its acTL frame count minus one). A frame that cannot be decoded, or boxes
// that cannot be drawn, throw AnalysisError::unreadable; an encoder failure throws
// FileError fileWriteUnknown; a write failure FileError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"
#include "library/images/ImageOutput.h"

namespace velquin::Redactor {

std::int64_t redactImage(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                         const ImageOutput& output, const std::filesystem::path& target);

// The boxes of every finding on page `pageIndex`, in the order of the findings.
std::vector<NormalizedRect> boxesOnPage(const std::vector<Finding>& findings,
                                        std::int64_t pageIndex);

}  // namespace velquin::Redactor
