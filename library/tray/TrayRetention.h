// SPDX-License-Identifier: GPL-3.0-or-later
// How long a copy stays in the tray after it was made.
//
// The raw value is a whole number of seconds. trayRetentionFromRawValue accepts
// exactly 3600, 86400 and 604800 and gives nothing for every other integer.
// allTrayRetentions() lists the cases in the order the settings offer them.
// Equality and hashing follow the raw value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace velquin {

enum class TrayRetention : std::int64_t {
  oneHour = 3600,
  oneDay = 86400,
  oneWeek = 604800,
};

// oneHour, oneDay, oneWeek.
const std::array<TrayRetention, 3>& allTrayRetentions();

std::int64_t rawValue(TrayRetention retention);

// The raw value as seconds in a double.
double interval(TrayRetention retention);

std::optional<TrayRetention> trayRetentionFromRawValue(std::int64_t raw);

}  // namespace velquin
