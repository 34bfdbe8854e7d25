// SPDX-License-Identifier: GPL-3.0-or-later
// The global keyboard shortcuts module names itself so the application can report
// which modules it was built with.
#pragma once

#include <string_view>

namespace GlobalShortcuts {

// The module's name as shown in the application's build report.
std::string_view moduleName();

}  // namespace GlobalShortcuts
