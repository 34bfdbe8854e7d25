// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tray/TrayRetention.h"

namespace velquin {

const std::array<TrayRetention, 3>& allTrayRetentions() {
  // The array is a function-local static, so the returned reference stays valid for the whole run.
  static constexpr std::array<TrayRetention, 3> kAll{
      TrayRetention::oneHour, TrayRetention::oneDay, TrayRetention::oneWeek};
  return kAll;
}

std::int64_t rawValue(TrayRetention retention) {
  // The enumerator's value is its number of seconds, for example 3600 for oneHour.
  return static_cast<std::int64_t>(retention);
}

double interval(TrayRetention retention) {
  return static_cast<double>(rawValue(retention));
}

std::optional<TrayRetention> trayRetentionFromRawValue(std::int64_t raw) {
  // Linear search over the three cases: 86400 gives oneDay, and 7200 gives nothing.
  for (TrayRetention retention : allTrayRetentions()) {
    if (rawValue(retention) == raw) {
      return retention;
    }
  }
  return std::nullopt;
}

}  // namespace velquin
