// SPDX-License-Identifier: GPL-3.0-or-later
// The 53 keys that have a symbol of their own instead of a layout character:
// Return, Backspace, Forward Delete, End, Escape, Help (Insert), Home, Space, Tab,
// Page Up, Page Down, the four arrows, F1 to F20 and the keypad's keys. Each has
// the symbol description() shows and, unless it is a keypad key, the Qt key a
// QAction fires on.
#pragma once

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>
#include <span>

namespace GlobalShortcuts {

struct SpecialKey {
  std::int64_t keyCode;
  QString symbol;
  std::optional<Qt::Key> qtKey;
};

// All 53, in the order of declaration (Return first, keypad Plus last).
std::span<const SpecialKey> specialKeys();

// The special key with `keyCode`, or nullptr for an ordinary key.
const SpecialKey* specialKey(std::int64_t keyCode);

}  // namespace GlobalShortcuts
