// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/GlobalShortcutsModule.h"

namespace GlobalShortcuts {

std::string_view moduleName() { return "GlobalShortcuts"; }

}  // namespace GlobalShortcuts
