// SPDX-License-Identifier: GPL-3.0-or-later
// The character an ordinary key types without modifiers on the user's keyboard
// layout (the KeyboardLayout given at start-up). None for a special key, for a
// code below 0 or above 65535 (only a hand-edited stored value holds one), and
// wherever the layout has no single character.
#pragma once

#include <cstdint>
#include <optional>

namespace GlobalShortcuts {

std::optional<char32_t> layoutCharacter(std::int64_t keyCode);

}  // namespace GlobalShortcuts
