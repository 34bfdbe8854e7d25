// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/EngineImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "library/ocr/EvenLight.h"
#include "library/ocr/OcrError.h"

namespace velquin::EngineImage {

namespace {

// The kernel is zero at and beyond this many (widened) source samples from the centre.
constexpr double kLobes = 3.0;

// Computes sinc(x) * sinc(x / a) as a * sin(pi x) * sin(pi x / a) / (pi x)^2; x == 0 is handled
// first because the formula divides by zero there.
double lanczos(double x) {
  if (x == 0) return 1.0;
  if (std::abs(x) >= kLobes) return 0.0;
  const double pi = std::numbers::pi * x;
  return kLobes * std::sin(pi) * std::sin(pi / kLobes) / (pi * pi);
}

// For every output position along one axis, the first source index and the
// normalised weights of the source samples that contribute to it.
struct Taps {
  std::vector<int> first;
  std::vector<float> weights;  // `count` per output position
  int count = 0;
};

// scale is target over source; when shrinking, the kernel is stretched by 1 / scale so each output
// pixel averages every source sample it covers. E.g. 1000 to 250: scale 0.25, widen 4, support 12,
// count ceil(24) + 1 = 25 taps.
Taps tapsFor(int sourceLength, int targetLength) {
  const double scale = static_cast<double>(targetLength) / sourceLength;
  const double widen = std::max(1.0, 1.0 / scale);
  const double support = kLobes * widen;
  Taps taps;
  taps.count = static_cast<int>(std::ceil(2 * support)) + 1;
  taps.first.resize(static_cast<std::size_t>(targetLength));
  taps.weights.resize(static_cast<std::size_t>(targetLength) * static_cast<std::size_t>(taps.count));
  for (int target = 0; target < targetLength; ++target) {
    // Maps the output pixel's centre back into source coordinates; e.g. scale 2 and target 3 give
    // 3.5 / 2 - 0.5 = 1.25.
    const double centre = (target + 0.5) / scale - 0.5;
    // The first integer above centre - support; with centre 1.25 and support 3 that is -1, and the
    // 7 taps run to 5. Indices outside the source are clamped by resampled().
    const int first = static_cast<int>(std::floor(centre - support)) + 1;
    taps.first[static_cast<std::size_t>(target)] = first;
    float* weights = &taps.weights[static_cast<std::size_t>(target) * static_cast<std::size_t>(taps.count)];
    double sum = 0;
    for (int tap = 0; tap < taps.count; ++tap) {
      sum += weights[tap] = static_cast<float>(lanczos((first + tap - centre) / widen));
    }
    // Dividing by the sum makes each position's weights add up to 1, so a flat area keeps its
    // level after filtering.
    for (int tap = 0; tap < taps.count; ++tap) weights[tap] = static_cast<float>(weights[tap] / sum);
  }
  return taps;
}

}  // namespace

// The histogram is counted once; after inverting, reversing it gives the inverted picture's
// histogram, so the threshold is taken on the levels actually passed on.
QImage prepare(const QImage& image) {
  QImage grey = greyOnWhite(image);
  if (grey.isNull()) return grey;
  Histogram levels = histogram(grey);
  if (isDarkTheme(levels)) {
    grey.invertPixels();
    std::reverse(levels.begin(), levels.end());
  }
  return EvenLight::levelled(std::move(grey), otsuThreshold(levels));
}

QImage greyOnWhite(const QImage& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
  // A grey image is opaque and already holds the grey levels that drawing it on
  // white would give; it is shared, not redrawn on a colour page four times its
  // size (inverting it detaches the copy).
  if (image.format() == QImage::Format_Grayscale8) return image;
  QImage grey(image.size(), QImage::Format_Grayscale8);
  if (grey.isNull()) throw OcrError("Text recognition failed: the image is too large");
  for (int top = 0; top < image.height(); top += kGreyBlockRows) {
    const int rows = std::min(kGreyBlockRows, image.height() - top);
    QImage paper(image.width(), rows, QImage::Format_RGB32);
    if (paper.isNull()) throw OcrError("Text recognition failed: the image is too large");
    paper.fill(Qt::white);
    {
      // The painter lives in its own scope so it has finished with `paper` before the conversion
      // below reads it.
      QPainter painter(&paper);
      painter.drawImage(QPoint(0, 0), image, QRect(0, top, image.width(), rows));
    }
    const QImage block = paper.convertToFormat(QImage::Format_Grayscale8);
    if (block.isNull()) throw OcrError("Text recognition failed: the image is too large");
    for (int row = 0; row < rows; ++row) {
      // Copies exactly width bytes per row, since scan lines may carry padding beyond the pixels.
      std::copy_n(block.constScanLine(row), image.width(), grey.scanLine(top + row));
    }
  }
  return grey;
}

Histogram histogram(const QImage& grey) {
  Histogram counts{};
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* row = grey.constScanLine(y);
    // Each byte of a Grayscale8 row is a grey level and indexes its own count.
    for (int x = 0; x < grey.width(); ++x) ++counts[row[x]];
  }
  return counts;
}

bool isDarkTheme(const Histogram& histogram) {
  std::int64_t dark = 0;
  std::int64_t total = 0;
  for (std::size_t level = 0; level < histogram.size(); ++level) {
    total += histogram[level];
    if (level < 128) dark += histogram[level];
  }
  // Needs a strict majority: exactly half dark pixels is not dark, and an empty histogram (total
  // 0) gives false.
  return dark * 2 > total;
}

int otsuThreshold(const Histogram& histogram) {
  double total = 0;
  double weightedTotal = 0;
  for (std::size_t level = 0; level < histogram.size(); ++level) {
    total += static_cast<double>(histogram[level]);
    weightedTotal += static_cast<double>(level) * static_cast<double>(histogram[level]);
  }
  double lower = 0;
  double weightedLower = 0;
  double bestSpread = 0;
  int best = 128;
  for (std::size_t level = 0; level < histogram.size(); ++level) {
    lower += static_cast<double>(histogram[level]);
    weightedLower += static_cast<double>(level) * static_cast<double>(histogram[level]);
    const double upper = total - lower;
    // Thresholds that leave one class empty are skipped, so a histogram with fewer than two
    // distinct levels keeps the default 128.
    if (lower == 0 || upper == 0) continue;
    const double difference = weightedLower / lower - (weightedTotal - weightedLower) / upper;
    // Between-class variance up to a constant factor. Example: 50 pixels at 20 and 50 at 220 give
    // 50 * 50 * 200^2 for every level from 20 to 219; only a strictly larger spread replaces the
    // best, so 20 is kept.
    const double spread = lower * upper * difference * difference;
    if (spread > bestSpread) {
      bestSpread = spread;
      best = static_cast<int>(level);
    }
  }
  return best;
}

QImage resampled(const QImage& grey, QSize size) {
  if (grey.isNull() || size.isEmpty()) return {};
  // Same size returns the image itself, with no filtering.
  if (size == grey.size()) return grey;
  const int sourceWidth = grey.width();
  const int sourceHeight = grey.height();
  const Taps across = tapsFor(sourceWidth, size.width());
  const Taps down = tapsFor(sourceHeight, size.height());
  // Horizontal pass first: each source row becomes size.width() floats, kept unrounded so only the
  // vertical pass rounds.
  std::vector<float> rows(static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(sourceHeight));
  for (int y = 0; y < sourceHeight; ++y) {
    const uchar* source = grey.constScanLine(y);
    float* out = &rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width())];
    for (int x = 0; x < size.width(); ++x) {
      const int first = across.first[static_cast<std::size_t>(x)];
      const float* weights = &across.weights[static_cast<std::size_t>(x) * static_cast<std::size_t>(across.count)];
      float sum = 0;
      // Taps outside the row read the nearest edge pixel.
      for (int tap = 0; tap < across.count; ++tap) sum += weights[tap] * source[std::clamp(first + tap, 0, sourceWidth - 1)];
      out[x] = sum;
    }
  }
  QImage result(size, QImage::Format_Grayscale8);
  if (result.isNull()) throw OcrError("Text recognition failed: the image is too large");
  std::vector<float> line(static_cast<std::size_t>(size.width()));
  for (int y = 0; y < size.height(); ++y) {
    const int first = down.first[static_cast<std::size_t>(y)];
    const float* weights = &down.weights[static_cast<std::size_t>(y) * static_cast<std::size_t>(down.count)];
    std::fill(line.begin(), line.end(), 0.0f);
    for (int tap = 0; tap < down.count; ++tap) {
      const float* source =
          &rows[static_cast<std::size_t>(std::clamp(first + tap, 0, sourceHeight - 1)) * static_cast<std::size_t>(size.width())];
      const float weight = weights[tap];
      for (int x = 0; x < size.width(); ++x) line[static_cast<std::size_t>(x)] += weight * source[x];
    }
    uchar* out = result.scanLine(y);
    for (int x = 0; x < size.width(); ++x) {
      // Lanczos has negative lobes, so sums near sharp edges can fall below 0 or rise above 255;
      // clamping after rounding keeps every value a valid byte.
      out[x] = static_cast<uchar>(std::clamp(std::lround(line[static_cast<std::size_t>(x)]), 0L, 255L));
    }
  }
  return result;
}

}  // namespace velquin::EngineImage
