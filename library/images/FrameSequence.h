// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of one image file, decoded one after another from a single open
// decoder.
//
// The constructor opens the file and counts its frames; a file that is no image,
// or has no frame, throws AnalysisError::unreadable. next() decodes the following
// frame at full size, upright (the stored orientation applied), as
// finishDecodedFrame() shapes it, and throws AnalysisError::unreadable for a frame
// that cannot be decoded or whose stored size is over the pixel limit. An animated
// PNG counts as one frame (only its default image is decodable). Each frame costs
// one decode, whatever the format; only the returned frame stays alive. Not
// thread-safe.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QString>
#include <memory>

#include "library/images/HeifImage.h"

namespace velquin {

class FrameSequence {
 public:
  explicit FrameSequence(const QString& path);

  int count() const { return count_; }
  bool hasNext() const { return nextIndex_ < count_; }
  QImage next();

 private:
  std::unique_ptr<HeifImage> heif_;
  std::unique_ptr<QImageReader> reader_;
  int count_ = 0;
  int nextIndex_ = 0;
};

}  // namespace velquin
