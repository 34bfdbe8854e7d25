// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/LayoutCharacter.h"

#include "GlobalShortcuts/KeyboardLayout.h"
#include "GlobalShortcuts/ModuleState.h"
#include "GlobalShortcuts/SpecialKeys.h"

namespace GlobalShortcuts {

// Special keys are refused before the layout is consulted. The layout pointer must already be set,
// because it is used without a check.
std::optional<char32_t> layoutCharacter(std::int64_t keyCode) {
  if (keyCode < 0 || keyCode > 0xFFFF || specialKey(keyCode) != nullptr) return std::nullopt;
  return moduleState().layout->character(static_cast<int>(keyCode));
}

// Stores only a pointer, so the layout must outlive every later call.
void setKeyboardLayout(KeyboardLayout& layout) { moduleState().layout = &layout; }

}  // namespace GlobalShortcuts
