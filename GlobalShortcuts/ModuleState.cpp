// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/ModuleState.h"

#include <QMenu>

#include "GlobalShortcuts/MenuTracker.h"

namespace GlobalShortcuts {

// Both are defined here, where MenuTracker is a complete type, so the unique_ptr member can be
// destroyed.
ModuleState::ModuleState() = default;
ModuleState::~ModuleState() = default;

// A function-local static: it is built on the first call and destroyed at program exit.
ModuleState& moduleState() {
  static ModuleState state;
  return state;
}

// The raw value is appended with no separator or escaping.
QString storageKey(const Name& name) { return QLatin1String(keyPrefix) + name.rawValue(); }

}  // namespace GlobalShortcuts
