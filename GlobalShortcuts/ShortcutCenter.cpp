// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/ShortcutCenter.h"

namespace GlobalShortcuts {

// One object per process, created on first call and reused thereafter.
ShortcutCenter& ShortcutCenter::instance() {
  static ShortcutCenter center;
  return center;
}

}  // namespace GlobalShortcuts
