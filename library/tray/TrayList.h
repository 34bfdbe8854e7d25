// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded, ordered list of recent redacted copies.
//
// Entries stand newest first in order of insertion, never reordered; after every
// insertion the list holds at most `capacity` entries, and insert() returns the
// ones it pushed out (the oldest inserted, last in the list). An entry has expired
// at moment `now` when now - date >= retention seconds: an entry exactly
// `retention` old has expired, one dated after `now` has not. No operation reads a
// clock or touches a file, and none can fail. Ids are not checked for uniqueness:
// every caller gives fresh ones. Two lists are equal when their retentions are
// equal as doubles and their entries are equal element by element in order.
#pragma once

#include <optional>
#include <vector>

#include "library/tray/Date.h"
#include "library/tray/TrayEntry.h"
#include "library/tray/Uuid.h"

namespace velquin {

class TrayList {
 public:
  static constexpr int capacity = 20;
  static constexpr double defaultRetention = 86400.0;

  const std::vector<TrayEntry>& entries() const { return entries_; }

  // Seconds an entry stays after its date.
  double retention() const { return retention_; }
  void setRetention(double seconds) { retention_ = seconds; }

  // Puts `entry` first; returns the entries evicted by the capacity, in list order
  // (usually none).
  std::vector<TrayEntry> insert(TrayEntry entry);

  // Removes and returns the first entry with `id`; nothing changes when none has it.
  std::optional<TrayEntry> remove(const Uuid& id);

  // Removes and returns, in list order, every entry expired at `now`; the rest
  // keep their order.
  std::vector<TrayEntry> expire(Date now);

  // The earliest date among the entries plus the current retention; nothing for an
  // empty list.
  std::optional<Date> nextExpiry() const;

  friend bool operator==(const TrayList&, const TrayList&) = default;

 private:
  std::vector<TrayEntry> entries_;
  double retention_ = defaultRetention;
};

}  // namespace velquin
