// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/UnreadRows.h"

#include <algorithm>

namespace velquin::UnreadRows {

namespace {

int medianHeight(const std::vector<QRect>& boxes) {
  std::vector<int> heights;
  heights.reserve(boxes.size());
  for (const QRect& box : boxes) heights.push_back(box.height());
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  return *middle;
}

bool sharesHalfItsHeight(const QRect& a, const QRect& b) {
  const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
  return 2 * overlap >= std::min(a.height(), b.height());
}

struct Row {
  QRect box;
  QRect last;
  std::size_t letters = 0;
};

}  // namespace

std::vector<QRect> rows(const std::vector<QRect>& components, const std::vector<QRect>& readLines) {
  if (readLines.empty() || components.empty()) return {};
  const double least = kTallerThanBody * medianHeight(components);
  std::vector<QRect> unread;
  for (const QRect& component : components) {
    if (component.height() < least) continue;
    const bool read = std::any_of(readLines.begin(), readLines.end(),
                                  [&](const QRect& line) { return line.intersects(component); });
    if (!read) unread.push_back(component);
  }
  std::sort(unread.begin(), unread.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });

  std::vector<Row> found;
  for (const QRect& component : unread) {
    const auto row = std::find_if(found.begin(), found.end(), [&](const Row& candidate) {
      const int gap = component.left() - candidate.last.right() - 1;
      const int taller = std::max(component.height(), candidate.last.height());
      return sharesHalfItsHeight(candidate.last, component) && gap <= kLetterGap * taller;
    });
    if (row == found.end()) {
      found.push_back({component, component, 1});
    } else {
      row->box = row->box.united(component);
      row->last = component;
      ++row->letters;
    }
  }
  std::erase_if(found, [](const Row& row) { return row.letters < kFewestLetters; });
  if (found.size() > kMostRows) {
    std::partial_sort(found.begin(), found.begin() + kMostRows, found.end(),
                      [](const Row& a, const Row& b) { return a.box.height() > b.box.height(); });
    found.resize(kMostRows);
  }
  std::sort(found.begin(), found.end(), [](const Row& a, const Row& b) { return a.box.top() < b.box.top(); });
  std::vector<QRect> boxes;
  for (const Row& row : found) boxes.push_back(row.box);
  return boxes;
}

}  // namespace velquin::UnreadRows
