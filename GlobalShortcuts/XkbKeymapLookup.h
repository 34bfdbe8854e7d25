// SPDX-License-Identifier: GPL-3.0-or-later
// Reading characters from an xkbcommon keymap, wherever the keymap came from (rule
// names or the X server). The group read is the keymap's ASCII-capable one: the
// active group when its level-0 symbol at the A position (X keycode 38) is an
// ASCII letter, else the first group for which that holds; a keymap with no such
// group (Russian alone, say) is read through a US keymap instead. A character
// counts only when level 0 of the key holds exactly one keysym that maps to one
// Unicode character; a dead key counts as the spacing form of its accent ("^",
// "´").
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>

namespace GlobalShortcuts {

// The ASCII-capable group of `keymap`, or none.
std::optional<xkb_layout_index_t> asciiCapableGroup(xkb_keymap* keymap,
                                                    xkb_layout_index_t activeGroup);

// The level-0 character of X keycode `key` in `group`; none when the key has no
// keysym there, more than one, or one without a character.
std::optional<char32_t> levelZeroCharacter(xkb_keymap* keymap, xkb_layout_index_t group,
                                           xkb_keycode_t key);

// The character a virtual key code types without modifiers on `keymap` (read as
// described above); none for a code outside KeyCodeMap or a null keymap.
std::optional<char32_t> keymapCharacter(xkb_keymap* keymap, xkb_layout_index_t activeGroup,
                                        std::int64_t keyCode);

// The process's xkbcommon context (no environment names), made once.
xkb_context* xkbContext();

// The US keymap compiled from names, once per process; null only when the XKB
// data files are missing.
xkb_keymap* usKeymap();

}  // namespace GlobalShortcuts
