// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/ImageRedaction.h"

#include <algorithm>
#include <optional>

#include "library/documents/AnalysisError.h"
#include "library/documents/QtFileName.h"
#include "library/images/FrameSequence.h"
#include "library/images/ImageDensity.h"
#include "library/images/ImageLoader.h"
#include "library/redaction/BoxDrawing.h"
#include "library/redaction/FileError.h"
#include "library/images/ImageWriter.h"
#include "library/images/JpegMetadataStripper.h"
#include "library/images/PngMetadataStripper.h"
#include "library/redaction/TextRedaction.h"

namespace velquin::Redactor {

// The findings' boxes are concatenated in order; a page with no findings gets an empty list, and
// the image is then copied without boxes.
std::vector<NormalizedRect> boxesOnPage(const std::vector<Finding>& findings,
                                        std::int64_t pageIndex) {
  std::vector<NormalizedRect> boxes;
  for (const Finding& finding : findings) {
    if (finding.pageIndex == pageIndex) {
      boxes.insert(boxes.end(), finding.boxes.begin(), finding.boxes.end());
    }
  }
  return boxes;
}

std::int64_t redactImage(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                         const ImageOutput& output, const std::filesystem::path& target) {
  const QtFileName originalName(document.url);
  const QString& original = originalName.text();
  // Clamped to at least 1, so a single image counts as one frame even when the loader reports
  // none.
  const int sourceFrames = std::max(ImageLoader::frameCount(original), 1);
  const bool multiFrame = output.type == "image/tiff" || output.type == "image/gif";
  // Every other type writes only the first frame, and the frames left out are counted in the
  // return value.
  const int writtenFrames = multiFrame ? sourceFrames : 1;

  std::optional<GifAnimation> animation;
  if (output.type == "image/gif") animation = ImageOutput::gifAnimation(original);

  FrameSequence frames(original);
  // Checked before anything is encoded, so a short sequence throws without a partial copy.
  if (frames.count() < writtenFrames) throw AnalysisError::unreadable();

  QByteArray bytes;
  try {
    ImageWriter writer(
        output.type, output.destinationProperties(),
        animation ? std::optional<int>(ImageOutput::gifFileProperties(animation->loopCount))
                  : std::nullopt,
        ImageDensity::declared(original));
    // The frame index serves as the page index, so findings on page 2 land on the third frame.
    for (int index = 0; index < writtenFrames; ++index) {
      // The decoded frame is handed over, not shared, so that drawBoxes burns the
      // boxes into it in place rather than into a second full-size copy.
      std::optional<QImage> boxed = drawBoxes(frames.next(), boxesOnPage(findings, index), output.keepsAlpha);
      if (!boxed) throw AnalysisError::unreadable();
      // Only a GIF takes its delays from the original; every other type gets the default delay.
      const double delay = animation ? ImageOutput::gifFrameProperties(
                                           static_cast<std::size_t>(index), animation->frameDelays)
                                     : GifInfo::kDefaultDelay;
      writer.addFrame(std::move(*boxed), delay);
    }
    bytes = writer.finish();
  } catch (const ImageEncodingError&) {
    // The errno is 0, so the description gives only the action and the target path.
    throw FileError(FileError::Case::fileWriteUnknown, 0, target,
                    "Couldn't encode the image copy for");
  }

  // The strippers run on the encoded bytes, after the encoder has finished.
  if (output.type == "image/jpeg") bytes = JPEGMetadataStripper::strip(bytes);
  if (output.type == "image/png") bytes = PNGMetadataStripper::strip(bytes);
  writeAtomically(target, bytes);
  // For example, a 5-frame TIFF saved as PNG returns 4, and a 5-frame GIF saved as GIF returns 0.
  return sourceFrames - writtenFrames;
}

}  // namespace velquin::Redactor
