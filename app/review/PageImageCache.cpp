// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/PageImageCache.h"

namespace velquin {

std::vector<PageKey> PageImageCache::insert(const PageKey& key, const QImage& image,
                                            const std::optional<PageKey>& keep) {
  // Inserting a key already present first removes its old entry and bytes, so each key appears
  // only once in uses_.
  if (auto found = entries_.find(key); found != entries_.end()) {
    bytes_ -= found->second.image.sizeInBytes();
    uses_.erase(found->second.use);
    entries_.erase(found);
  }
  // The front of uses_ is the least recently used entry and the back the most recent.
  uses_.push_back(key);
  entries_.emplace(key, Entry{image, std::prev(uses_.end())});
  bytes_ += image.sizeInBytes();

  std::vector<PageKey> dropped;
  // Evicts from the least recently used end until the total fits the budget, skipping keep. The
  // new image itself can be evicted if everything else is gone and it is still over; with keep
  // alone, the total can stay over budget.
  for (auto use = uses_.begin(); bytes_ > budget_ && use != uses_.end();) {
    if (keep && *use == *keep) {
      ++use;
      continue;
    }
    auto entry = entries_.find(*use);
    bytes_ -= entry->second.image.sizeInBytes();
    dropped.push_back(*use);
    entries_.erase(entry);
    use = uses_.erase(use);
  }
  return dropped;
}

void PageImageCache::touch(const PageKey& key) {
  auto found = entries_.find(key);
  if (found == entries_.end()) return;
  // splice moves the node to the most recent end without invalidating the iterator kept in the
  // entry.
  uses_.splice(uses_.end(), uses_, found->second.use);
}

const QImage* PageImageCache::find(const PageKey& key) const {
  auto found = entries_.find(key);
  // The pointer stays valid until a later insert evicts or replaces the entry.
  return found == entries_.end() ? nullptr : &found->second.image;
}

}  // namespace velquin
