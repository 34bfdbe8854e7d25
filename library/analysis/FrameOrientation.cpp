// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/analysis/FrameOrientation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "library/analysis/FrameBands.h"
#include "library/ocr/EngineImage.h"
#include "library/ocr/TextRecognizer.h"

namespace velquin::FrameOrientation {

namespace {

// Thumbnail side is an eighth of the frame's, so window sums cost a sixty-fourth of the frame.
constexpr int kThumbnailStep = 8;

// The window of `window` size (frame pixels) that holds the most dark pixels of
// the frame, judged on a thumbnail an eighth of its size, in steps of a quarter
// window: text may fill only part of a page.
QPoint inkiestWindow(const QImage& frame, QSize window) {
  const QSize thumbnailSize(std::max(1, frame.width() / kThumbnailStep), std::max(1, frame.height() / kThumbnailStep));
  const QImage thumbnail = EngineImage::prepare(frame.scaled(thumbnailSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  // A frame that yields no thumbnail gets the centred window.
  if (thumbnail.isNull()) return {(frame.width() - window.width()) / 2, (frame.height() - window.height()) / 2};
  // Dark means below the thumbnail's Otsu threshold.
  const int threshold = EngineImage::otsuThreshold(EngineImage::histogram(thumbnail));
  // Dark pixels above and left of each thumbnail point (a summed-area table).
  const int width = thumbnail.width();
  const int height = thumbnail.height();
  // One extra row and column of zeros, so every window sum needs no edge tests.
  std::vector<std::int64_t> sums(static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height + 1), 0);
  const auto at = [&](int x, int y) -> std::int64_t& { return sums[static_cast<std::size_t>(y) * (width + 1) + x]; };
  for (int y = 0; y < height; ++y) {
    const uchar* row = thumbnail.constScanLine(y);
    for (int x = 0; x < width; ++x) at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + (row[x] < threshold);
  }
  // Window size in thumbnail pixels, at least one and at most the thumbnail.
  const int windowWidth = std::clamp(window.width() / kThumbnailStep, 1, width);
  const int windowHeight = std::clamp(window.height() / kThumbnailStep, 1, height);
  const int stepX = std::max(1, windowWidth / 4);
  const int stepY = std::max(1, windowHeight / 4);
  QPoint best((width - windowWidth) / 2, (height - windowHeight) / 2);
  // Starting below zero lets the first window always win even on a blank frame; ties keep the
  // earliest window in scan order.
  std::int64_t most = -1;
  for (int top = 0; top + windowHeight <= height; top += stepY) {
    for (int left = 0; left + windowWidth <= width; left += stepX) {
      // Dark pixels inside the window from four table corners.
      const std::int64_t dark = at(left + windowWidth, top + windowHeight) - at(left, top + windowHeight) -
                                at(left + windowWidth, top) + at(left, top);
      if (dark > most) {
        most = dark;
        best = QPoint(left, top);
      }
    }
  }
  // Back to frame pixels, moved left or up where rounding would push the window past the frame.
  return {std::min(best.x() * kThumbnailStep, frame.width() - window.width()),
          std::min(best.y() * kThumbnailStep, frame.height() - window.height())};
}

}  // namespace

int uprightTurnOf(const QImage& frame, int sourceResolution) {
  // An empty frame is taken as upright.
  if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0) return 0;
  const double pixels = static_cast<double>(frame.width()) * frame.height();
  // A strip across the full width of about kSamplePixels pixels, at least one row and at most the
  // frame.
  const int stripRows = static_cast<int>(std::clamp<double>(kSamplePixels / frame.width(), 1, frame.height()));
  const FrameBands::Band strip{(frame.height() - stripRows) / 2, stripRows};
  const int letters = FrameBands::textHeight(EngineImage::prepare(FrameBands::picture(frame, strip)));
  // Shrinks so letters are about kSampleTextHeight rows, never enlarging; letters twice that
  // height give 0.5.
  const double scale = std::min(1.0, static_cast<double>(kSampleTextHeight) / std::max(1, letters));
  // Side fraction chosen so the window, after scaling by `scale`, holds about kSamplePixels:
  // pixels × share² × scale² = kSamplePixels.
  const double share = std::min(1.0, std::sqrt(kSamplePixels / (pixels * scale * scale)));
  const QSize window(std::max(1, static_cast<int>(frame.width() * share)),
                     std::max(1, static_cast<int>(frame.height() * share)));
  // When the whole frame fits the sample, it is used from its corner without searching.
  const QPoint corner = share < 1.0 ? inkiestWindow(frame, window) : QPoint(0, 0);
  const QSize reduced(std::max(1, static_cast<int>(std::lround(window.width() * scale))),
                      std::max(1, static_cast<int>(std::lround(window.height() * scale))));
  const QImage sample =
      frame.copy(QRect(corner, window)).scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (sample.isNull()) return 0;
  // The resolution is scaled with the sample so the recogniser sees the letter size it really has.
  const int resolution = std::max(1, static_cast<int>(std::lround(sourceResolution * scale)));
  return TextRecognizer::uprightTurn(sample, resolution, EngineUse::band);
}

}  // namespace velquin::FrameOrientation
