// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/PagePictures.h"

#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "library/detection/StopCheck.h"
#include "library/documents/AnalysisError.h"
#include "library/ocr/OcrEngine.h"
#include "library/pdf/PageGeometry.h"

namespace velquin::PagePictures {

namespace {

RenderChild::Page asked(const QString& path, int index, RenderChild& child, RenderProtocol::Format format) {
  const RenderProtocol::Request request{path, index, PageGeometry::kAutomaticLongSide,
                                        PageGeometry::kMaximumPixelsPerPoint, format};
  // The page is drawn or listed to be recognised, so the recognition's stop
  // (OcrEngine::stopAll) kills the child at work on it.
  RenderChild::Result answer = child.render(request, &OcrEngine::isStopping);
  if (answer.failure == RenderChild::Failure::stopped) throw WorkStopped();
  if (!answer.page) throw AnalysisError::unreadable(RenderChild::reason(answer.failure, index));
  return std::move(*answer.page);
}

// The regions worth reading, each with its margin, those that overlap merged,
// top to bottom; fractions of a page of `size` points.
std::vector<QRectF> readableRegions(const std::vector<QRectF>& pictures, QSizeF size) {
  const double marginX = kMargin / size.width();
  const double marginY = kMargin / size.height();
  std::vector<QRectF> regions;
  for (const QRectF& picture : pictures) {
    if (picture.width() * size.width() < kSmallestSide || picture.height() * size.height() < kSmallestSide) continue;
    QRectF region = picture.adjusted(-marginX, -marginY, marginX, marginY).intersected(QRectF(0, 0, 1, 1));
    // A region grown by a merge may reach regions it did not reach before.
    for (bool merged = true; merged;) {
      merged = false;
      for (auto other = regions.begin(); other != regions.end(); ++other) {
        if (!other->intersects(region)) continue;
        region = region.united(*other);
        regions.erase(other);
        merged = true;
        break;
      }
    }
    regions.push_back(region);
  }
  std::sort(regions.begin(), regions.end(), [](const QRectF& a, const QRectF& b) {
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
  });
  return regions;
}

double coveredShare(const std::vector<QRectF>& regions) {
  double share = 0;
  for (const QRectF& region : regions) share += region.width() * region.height();
  return share;
}

bool overAnyRegion(const NormalizedRect& box, const std::vector<QRectF>& regions) {
  const QPointF centre(box.x + box.width / 2, box.y + box.height / 2);
  return std::any_of(regions.begin(), regions.end(), [&](const QRectF& region) { return region.contains(centre); });
}

// The pixels of `region` (fractions) on an image of that size, whole pixels
// covering it.
QRect pixelsOf(const QRectF& region, QSize image) {
  const int left = static_cast<int>(std::floor(region.left() * image.width()));
  const int top = static_cast<int>(std::floor(region.top() * image.height()));
  const int right = static_cast<int>(std::ceil(region.right() * image.width()));
  const int bottom = static_cast<int>(std::ceil(region.bottom() * image.height()));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(QRect(QPoint(0, 0), image));
}

// Boxes found on the `crop` of a `page`-sized image, made fractions of the page.
NormalizedRect onPage(const NormalizedRect& box, const QRect& crop, QSize page) {
  return {(crop.x() + box.x * crop.width()) / page.width(), (crop.y() + box.y * crop.height()) / page.height(),
          box.width * crop.width() / page.width(), box.height * crop.height() / page.height()};
}

// Adds `reading` to `joined`, its ranges moved past the text already there and
// only its detections over a picture kept.
void append(TextRecognizer::Recognition& joined, TextRecognizer::Recognition reading,
            const std::vector<QRectF>& regions) {
  if (!joined.text.isEmpty()) joined.text += QStringLiteral("\n\n");
  const auto offset = static_cast<std::int64_t>(joined.text.size());
  joined.text += reading.text;
  for (LocatedDetection& located : reading.located) {
    if (!located.boxes.empty() && std::none_of(located.boxes.begin(), located.boxes.end(), [&](const NormalizedRect& box) {
          return overAnyRegion(box, regions);
        })) {
      continue;
    }
    located.detection.utf16Range.lowerBound += offset;
    located.detection.utf16Range.upperBound += offset;
    joined.located.push_back(std::move(located));
  }
}

}  // namespace

QImage drawnInGrey(const QString& path, int index, RenderChild& child) {
  static std::mutex oneAtATime;
  const std::lock_guard lock(oneAtATime);
  return asked(path, index, child, RenderProtocol::Format::grey).image;
}

std::optional<TextRecognizer::Recognition> recognize(const QString& path, int index, RenderChild& child,
                                                     const TextRecognizer::DetectFunction& detect) {
  const RenderChild::Page listed = asked(path, index, child, RenderProtocol::Format::pictures);
  const std::vector<QRectF> regions = readableRegions(listed.pictures, listed.size);
  if (regions.empty()) return std::nullopt;
  const QImage page = drawnInGrey(path, index, child);
  const int dpi = static_cast<int>(std::lround(page.dotsPerMeterX() * 0.0254));
  TextRecognizer::Recognition joined;
  if (coveredShare(regions) >= kWholePageShare) {
    append(joined, TextRecognizer::recognize(page, detect, dpi), regions);
    return joined;
  }
  for (const QRectF& region : regions) {
    const QRect crop = pixelsOf(region, page.size());
    if (crop.isEmpty()) continue;
    TextRecognizer::Recognition reading = TextRecognizer::recognize(page.copy(crop), detect, dpi);
    for (LocatedDetection& located : reading.located) {
      for (NormalizedRect& box : located.boxes) box = onPage(box, crop, page.size());
    }
    append(joined, std::move(reading), regions);
  }
  return joined;
}

}  // namespace velquin::PagePictures
