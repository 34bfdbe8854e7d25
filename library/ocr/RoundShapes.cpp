// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/RoundShapes.h"

#include <algorithm>
#include <optional>

namespace velquin::RoundShapes {

namespace {

bool isRound(QChar character) { return character == u'0' || character == u'O'; }

// Takes the values by copy because nth_element reorders them. With an even count it gives the
// upper middle value, e.g. {1,2,3,4} gives 3. Callers pass only non-empty vectors.
double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// The width of the ink of the character in `box` over its height; nothing when
// it cannot be measured as the contract says.
std::optional<double> inkProportion(const QImage& grey, const QRect& box) {
  if (box.isEmpty()) return std::nullopt;
  const int reach = box.height();
  // The search area is the box grown by its own height on every side and clipped to the picture,
  // so ink that passes through the box can be followed out of it and its full extent measured.
  const QRect area = box.adjusted(-reach, -reach, reach, reach).intersected(grey.rect());
  const int width = area.width();
  const int height = area.height();
  if (width <= 0 || height <= 0) return std::nullopt;
  const auto dark = [&](int x, int y) {
    return grey.constScanLine(area.top() + y)[area.left() + x] < kInkLevel;
  };
  // The component label of each pixel of the area, -1 while unvisited; labels serve only to mark
  // pixels as visited.
  std::vector<int> component(static_cast<std::size_t>(width) * height, -1);
  const auto at = [&](int x, int y) -> int& { return component[static_cast<std::size_t>(y) * width + x]; };
  const QRect inner = box.translated(-area.topLeft()).intersected(QRect(0, 0, width, height));
  QRect bestBounds;
  int bestInside = 0;
  bool bestLeavesArea = false;
  int label = 0;
  std::vector<QPoint> stack;
  // Components are seeded only from dark pixels inside the box, though the fill follows
  // 8-connected ink anywhere in the area.
  for (int y = inner.top(); y <= inner.bottom(); ++y) {
    for (int x = inner.left(); x <= inner.right(); ++x) {
      if (at(x, y) >= 0 || !dark(x, y)) continue;
      QRect bounds(x, y, 1, 1);
      int inside = 0;
      bool leavesArea = false;
      stack.assign(1, QPoint(x, y));
      at(x, y) = label;
      while (!stack.empty()) {
        const QPoint point = stack.back();
        stack.pop_back();
        bounds |= QRect(point, QSize(1, 1));
        // Counts the component's pixels inside the box; the component with the most wins, and on a
        // tie the first found stays, since the comparison below is strict.
        inside += inner.contains(point);
        // Ink touching the edge of the area may go on beyond it, so its bounds are incomplete and
        // the character is not judged.
        leavesArea |= point.x() == 0 || point.y() == 0 || point.x() == width - 1 || point.y() == height - 1;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = point.x() + dx;
            const int ny = point.y() + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height || at(nx, ny) >= 0 || !dark(nx, ny)) continue;
            at(nx, ny) = label;
            stack.emplace_back(nx, ny);
          }
        }
      }
      if (inside > bestInside) {
        bestInside = inside;
        bestBounds = bounds;
        bestLeavesArea = leavesArea;
      }
      ++label;
    }
  }
  // For a box 30 pixels high the tolerance is 3: the ink may stand 3 pixels beyond either side and
  // up to 30 above or below, and must still be at least 24 high.
  const int tolerance = std::max(1, box.height() / 10);
  const QRect ownRoom = inner.adjusted(-tolerance, -box.height(), tolerance, box.height());
  if (bestInside == 0 || bestLeavesArea || !ownRoom.contains(bestBounds) ||
      bestBounds.height() < kFullHeight * box.height()) {
    return std::nullopt;
  }
  const double proportion = static_cast<double>(bestBounds.width()) / bestBounds.height();
  if (proportion > kWidestInk) return std::nullopt;
  return proportion;
}

}  // namespace

std::vector<std::size_t> readAgainstShape(const QImage& grey, const std::vector<ReadCharacter>& word) {
  // Any other format gives no indices, since dark() reads one byte per pixel.
  if (grey.format() != QImage::Format_Grayscale8) return {};
  const auto has = [&](auto test) {
    return std::any_of(word.begin(), word.end(), [&](const ReadCharacter& read) { return test(read.character); });
  };
  if (!has([](QChar c) { return c.isLetter(); }) || !has(isRound)) return {};
  std::vector<double> digits;
  for (const ReadCharacter& read : word) {
    // Only 2 to 9 set the reference width; 0 is the character being judged.
    if (read.character < u'2' || read.character > u'9') continue;
    if (const std::optional<double> proportion = inkProportion(grey, read.box)) digits.push_back(*proportion);
  }
  if (digits.empty()) return {};
  const double digit = median(digits);
  std::vector<double> capitals;
  for (const ReadCharacter& read : word) {
    if (read.character < u'A' || read.character > u'Z' || QStringView(u"IJO").contains(read.character)) continue;
    if (const std::optional<double> proportion = inkProportion(grey, read.box)) capitals.push_back(*proportion);
  }
  // For example, with a digit median of 0.55 and a capital median of 0.7: 0.7 >= 1.15 x 0.55 =
  // 0.6325, so the type counts as proportional.
  const bool proportionalType = !capitals.empty() && median(capitals) >= kProportionalCapitals * digit;
  std::vector<std::size_t> against;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (!isRound(word[k].character)) continue;
    const std::optional<double> proportion = inkProportion(grey, word[k].box);
    if (!proportion) continue;
    const bool letterShaped = *proportion >= kLetterWidthRatio * digit;
    const bool digitShaped = *proportion <= kDigitWidthRatio * digit;
    // This parses as `is0 ? letterShaped : (digitShaped && proportionalType)`. With a digit median
    // of 0.55, a 0 at 0.70 (>= 0.6875) is listed; an O at 0.58 (<= 0.605) is listed only in
    // proportional type.
    if (word[k].character == u'0' ? letterShaped : digitShaped && proportionalType) against.push_back(k);
  }
  return against;
}

}  // namespace velquin::RoundShapes
