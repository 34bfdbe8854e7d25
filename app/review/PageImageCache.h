// SPDX-License-Identifier: GPL-3.0-or-later
// Rendered page images of a review, kept within a byte budget.
//
// The cache holds at most `budgetBytes` of image data (QImage::sizeInBytes). When
// an insertion goes over, the least recently stored or shown images are dropped
// first, but never the page on show (`keep`), which stays even when it alone is
// over the budget. touch() marks a page as just shown. Storing a key again
// replaces its image.
#pragma once

#include <QImage>

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <vector>

#include "app/review/PageKey.h"

namespace velquin {

class PageImageCache {
 public:
  static constexpr std::int64_t kDefaultBudgetBytes = 64LL * 1024 * 1024;

  explicit PageImageCache(std::int64_t budgetBytes = kDefaultBudgetBytes) : budget_(budgetBytes) {}

  // Stores `image` under `key` and drops what the budget no longer holds; returns
  // the keys dropped.
  std::vector<PageKey> insert(const PageKey& key, const QImage& image, const std::optional<PageKey>& keep);
  void touch(const PageKey& key);

  const QImage* find(const PageKey& key) const;
  bool contains(const PageKey& key) const { return entries_.count(key) != 0; }
  std::size_t size() const { return entries_.size(); }
  std::int64_t bytes() const { return bytes_; }
  std::int64_t budget() const { return budget_; }

 private:
  struct Entry {
    QImage image;
    std::list<PageKey>::iterator use;
  };

  std::int64_t budget_;
  std::int64_t bytes_ = 0;
  std::map<PageKey, Entry> entries_;
  std::list<PageKey> uses_;  // least recently used first
};

}  // namespace velquin
