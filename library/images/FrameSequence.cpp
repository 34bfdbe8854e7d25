// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/FrameSequence.h"

#include "library/documents/AnalysisError.h"
#include "library/images/ApngInfo.h"
#include "library/images/DecodedFrame.h"
#include "library/images/ImageLimits.h"

namespace velquin {

FrameSequence::FrameSequence(const QString& path) {
  ensureDecoderLimits();
  if (HeifImage::isHeif(path)) {
    heif_ = std::make_unique<HeifImage>(path);
    count_ = heif_->imageCount();
  } else {
    reader_ = std::make_unique<QImageReader>(path);
    reader_->setAutoTransform(true);
    if (!reader_->canRead()) throw AnalysisError::unreadable();
    count_ = ApngInfo::frameCount(path) ? 1 : reader_->imageCount();
  }
  if (count_ < 1) throw AnalysisError::unreadable();
}

QImage FrameSequence::next() {
  if (!hasNext()) throw AnalysisError::unreadable();
  const int index = nextIndex_++;
  if (heif_) return heif_->decode(index);
  // Multi-page formats such as TIFF stay on the current image after a read and need
  // the jump; decoders without random access (GIF) refuse it and advance by reading.
  if (index > 0) reader_->jumpToImage(index);
  if (exceedsPixelLimit(*reader_)) throw AnalysisError::unreadable();
  QImage frame = reader_->read();
  if (frame.isNull()) throw AnalysisError::unreadable();
  return finishDecodedFrame(std::move(frame));
}

}  // namespace velquin
