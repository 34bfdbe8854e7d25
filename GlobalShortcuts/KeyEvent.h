// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a keyboard or mouse event that make a shortcut: its type, the
// virtual key code of its key and its modifier flags. The recorder fills one from
// the toolkit's event, so the conversion to a Shortcut needs no live event.
#pragma once

#include <cstdint>

#include "GlobalShortcuts/CocoaFlags.h"

namespace GlobalShortcuts {

struct KeyEvent {
  enum class Type { keyDown, keyUp, other };

  Type type = Type::other;
  std::int64_t keyCode = 0;
  CocoaFlags modifierFlags;
};

}  // namespace GlobalShortcuts
