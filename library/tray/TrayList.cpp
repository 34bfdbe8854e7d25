// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tray/TrayList.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velquin {

std::vector<TrayEntry> TrayList::insert(TrayEntry entry) {
  // New entries go to the front, so position follows insertion order, newest first.
  entries_.insert(entries_.begin(), std::move(entry));
  std::vector<TrayEntry> evicted;
  // Example: with 20 entries, a 21st insertion leaves 21. The entry at index 20, the oldest, is
  // moved out and erased.
  if (entries_.size() > static_cast<std::size_t>(capacity)) {
    const auto firstEvicted = entries_.begin() + capacity;
    evicted.assign(std::make_move_iterator(firstEvicted),
                   std::make_move_iterator(entries_.end()));
    entries_.erase(firstEvicted, entries_.end());
  }
  return evicted;
}

std::optional<TrayEntry> TrayList::remove(const Uuid& id) {
  // Only the first entry with the id is removed.
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const TrayEntry& entry) { return entry.id == id; });
  if (found == entries_.end()) {
    return std::nullopt;
  }
  TrayEntry removed = std::move(*found);
  entries_.erase(found);
  return removed;
}

std::vector<TrayEntry> TrayList::expire(Date now) {
  std::vector<TrayEntry> expired;
  std::vector<TrayEntry> kept;
  for (TrayEntry& entry : entries_) {
    // Age is in seconds. An entry dated after now has a negative age, so with a non-negative
    // retention it stays.
    const double age = (now - entry.date).count();
    if (age >= retention_) {
      expired.push_back(std::move(entry));
    } else {
      kept.push_back(std::move(entry));
    }
  }
  // Both vectors were filled in list order, so the kept entries and the expired ones each keep
  // their relative order.
  entries_ = std::move(kept);
  return expired;
}

std::optional<Date> TrayList::nextExpiry() const {
  if (entries_.empty()) {
    return std::nullopt;
  }
  const auto earliest = std::min_element(
      entries_.begin(), entries_.end(),
      [](const TrayEntry& a, const TrayEntry& b) { return a.date < b.date; });
  // Example: dates 50 and 100 with retention 3600 give 3650. Changing the retention moves this
  // result at once.
  return earliest->date + Seconds(retention_);
}

}  // namespace velquin
