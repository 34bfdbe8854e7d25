// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/images/ImageLoader.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "library/documents/AnalysisError.h"
#include "library/images/ApngInfo.h"
#include "library/images/DecodedFrame.h"
#include "library/images/HeifImage.h"
#include "library/images/ImageLimits.h"

namespace velquin::ImageLoader {

namespace {

// A maximum of 0 or below becomes 1. For 4000x3000, a maximum of 1000 gives 1000, and 5000 gives
// 4000, since frames are never enlarged.
int targetSide(QSize size, std::optional<int> maxPixelSize) {
  const int longSide = std::max(size.width(), size.height());
  return maxPixelSize && *maxPixelSize < longSide ? std::max(*maxPixelSize, 1) : longSide;
}

// The frame itself when its long side is within `maxPixelSize`, else reduced to it.
QImage fitWithin(QImage frame, std::optional<int> maxPixelSize) {
  const int target = targetSide(frame.size(), maxPixelSize);
  if (target >= std::max(frame.width(), frame.height())) return frame;
  // IgnoreAspectRatio is used because reducedSize() has already kept the aspect.
  return frame.scaled(reducedSize(frame.size(), target), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage loadHeif(const QString& path, int frameIndex, std::optional<int> maxPixelSize) {
  const HeifImage heif(path);
  return fitWithin(heif.decode(frameIndex), maxPixelSize);
}

bool moveToFrame(QImageReader& reader, int frameIndex) {
  // Decoders without random access refuse the jump. The earlier frames are then read and
  // discarded, each checked against the pixel limit first.
  if (frameIndex == 0 || reader.jumpToImage(frameIndex)) return true;
  for (int skipped = 0; skipped < frameIndex; ++skipped) {
    if (exceedsPixelLimit(reader) || reader.read().isNull()) return false;
  }
  return true;
}

}  // namespace

// 4000x3000 with target 1000 gives 3000 * 1000 / 4000 = 750, so 1000x750; 3000x4000 gives
// 750x1000.
QSize reducedSize(QSize storedSize, int target) {
  const int longSide = std::max(storedSize.width(), storedSize.height());
  const int shortSide = std::min(storedSize.width(), storedSize.height());
  const int reducedShort =
      std::max(1, static_cast<int>(std::lround(static_cast<double>(shortSide) * target / longSide)));
  return storedSize.width() >= storedSize.height() ? QSize(target, reducedShort) : QSize(reducedShort, target);
}

QImage load(const QString& path, int frameIndex, std::optional<int> maxPixelSize) {
  ensureDecoderLimits();
  if (frameIndex < 0) throw AnalysisError::unreadable();
  if (HeifImage::isHeif(path)) return loadHeif(path, frameIndex, maxPixelSize);

  QImageReader reader(path);
  reader.setAutoTransform(true);
  if (!reader.canRead()) throw AnalysisError::unreadable();
  // An animated PNG counts as one decodable frame here, although frameCount() reports its acTL
  // count.
  const int decodable = ApngInfo::frameCount(path) ? 1 : reader.imageCount();
  if (frameIndex >= decodable || !moveToFrame(reader, frameIndex)) throw AnalysisError::unreadable();

  const QSize stored = reader.size();
  if (!stored.isValid() || exceedsPixelLimit(reader)) throw AnalysisError::unreadable();
  const int target = targetSide(stored, maxPixelSize);
  // Lets the decoder reduce while decoding, so the full-size frame is never held.
  if (target < std::max(stored.width(), stored.height())) reader.setScaledSize(reducedSize(stored, target));
  QImage frame = reader.read();
  if (frame.isNull()) throw AnalysisError::unreadable();
  // A GIF's canvas can be larger than the size its header states.
  return finishDecodedFrame(fitWithin(std::move(frame), maxPixelSize));
}

int frameCount(const QString& path) {
  ensureDecoderLimits();
  if (HeifImage::isHeif(path)) {
    try {
      // A HEIF file that fails to parse counts as no image.
      return HeifImage(path).imageCount();
    } catch (const AnalysisError&) {
      return 0;
    }
  }
  QImageReader reader(path);
  if (!reader.canRead()) return 0;
  if (auto animated = ApngInfo::frameCount(path)) return *animated;
  // imageCount() can be negative on error, and that becomes 0.
  return std::max(reader.imageCount(), 0);
}

}  // namespace velquin::ImageLoader
