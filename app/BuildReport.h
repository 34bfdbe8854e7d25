// SPDX-License-Identifier: GPL-3.0-or-later
// The text Velquin shows about itself: its version and the modules it was built with.
#pragma once

#include <string>

namespace velquin {

// One line per fact, ending in a newline; the same text on every call.
std::string buildReport();

}  // namespace velquin
