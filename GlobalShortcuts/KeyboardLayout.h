// SPDX-License-Identifier: GPL-3.0-or-later
// The user's keyboard layout as the module needs it: the character a key types
// without modifiers (level 0 of the layout's ASCII-capable group), for a virtual
// key code. None for a code outside 0…65535, a code with no physical key, a key
// that types no character or more than one.
//
// keymap() is the xkbcommon keymap the layout reads, from which the roles of the
// modifier keys come (ModifierKeys.h); a layout without a keymap of its own gives
// the US keymap. Never null unless the XKB data files are missing.
#pragma once

#include <optional>

struct xkb_keymap;

namespace GlobalShortcuts {

class KeyboardLayout {
 public:
  virtual ~KeyboardLayout() = default;

  virtual std::optional<char32_t> character(int keyCode) const = 0;
  virtual xkb_keymap* keymap() const = 0;
};

}  // namespace GlobalShortcuts
