// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/TextSkew.h"

#include <QPainter>

#include <cmath>
#include <numbers>
#include <vector>

#include "library/ocr/EngineImage.h"
#include "library/ocr/OcrError.h"

namespace velquin::TextSkew {

namespace {

struct Slant {
  double degrees = 0;
  double score = -1;
};

// The angle along which `dark` points of a picture of `size` pile up into the
// sharpest rows, and how sharp those rows are.
Slant sharpestSlant(const std::vector<QPoint>& dark, QSize size) {
  const double reach = size.width() * std::tan(kMaximumDegrees * std::numbers::pi / 180.0) + 1;
  const int offset = static_cast<int>(std::ceil(reach));
  std::vector<std::int64_t> rows(static_cast<std::size_t>(size.height() + 2 * offset + 1));
  const int steps = static_cast<int>(std::lround(kMaximumDegrees / kStepDegrees));
  Slant best;
  for (int step = -steps; step <= steps; ++step) {
    const double degrees = step * kStepDegrees;
    const double slope = std::tan(degrees * std::numbers::pi / 180.0);
    std::fill(rows.begin(), rows.end(), 0);
    for (const QPoint& point : dark) {
      ++rows[static_cast<std::size_t>(std::lround(point.y() - point.x() * slope) + offset)];
    }
    double score = 0;
    for (const std::int64_t count : rows) score += static_cast<double>(count) * static_cast<double>(count);
    // Ties go to the angle nearest to level.
    if (score > best.score || (score == best.score && std::abs(degrees) < std::abs(best.degrees))) {
      best = {degrees, score};
    }
  }
  return best;
}

}  // namespace

double angleOf(const QImage& grey) {
  if (grey.isNull() || grey.format() != QImage::Format_Grayscale8) return 0;
  const int threshold = EngineImage::otsuThreshold(EngineImage::histogram(grey));
  std::int64_t darkCount = 0;
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* row = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x) darkCount += row[x] <= threshold;
  }
  if (darkCount == 0 ||
      static_cast<double>(darkCount) > kMostInk * static_cast<double>(grey.width()) * grey.height()) {
    return 0;
  }
  const std::int64_t stride = std::max<std::int64_t>(1, darkCount / kSampledPixels);
  std::vector<QPoint> dark;
  dark.reserve(static_cast<std::size_t>(darkCount / stride + 1));
  std::int64_t seen = 0;
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* row = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x) {
      if (row[x] <= threshold && seen++ % stride == 0) dark.emplace_back(x, y);
    }
  }
  const Slant rows = sharpestSlant(dark, grey.size());
  std::vector<QPoint> transposed;
  transposed.reserve(dark.size());
  for (const QPoint& point : dark) transposed.emplace_back(point.y(), point.x());
  const Slant columns = sharpestSlant(transposed, grey.size().transposed());
  // Lines that run down the picture (text stored sideways) lean by the opposite
  // angle of the picture's turn.
  const double degrees = columns.score > rows.score ? -columns.degrees : rows.degrees;
  return std::abs(degrees) < kMinimumCorrection ? 0.0 : degrees;
}

Upright upright(const QImage& grey, double degrees) {
  QTransform turn;
  turn.rotate(-degrees);
  const QRectF bounds = turn.mapRect(QRectF(grey.rect()));
  const QTransform toUpright = turn * QTransform::fromTranslate(-bounds.left(), -bounds.top());
  QImage canvas(bounds.size().toSize() + QSize(1, 1), QImage::Format_RGB32);
  if (canvas.isNull()) throw OcrError("Text recognition failed: the image is too large");
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setTransform(toUpright);
    painter.drawImage(0, 0, grey);
  }
  QImage image = canvas.convertToFormat(QImage::Format_Grayscale8);
  if (image.isNull()) throw OcrError("Text recognition failed: the image is too large");
  return {std::move(image), toUpright};
}

}  // namespace velquin::TextSkew
