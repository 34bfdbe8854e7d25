// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a combination belongs to the desktop rather than to this program, the
// test the recorder runs before it keeps a shortcut. F12 alone never does. Any
// other combination does when it is in systemShortcuts(), a list a desktop-specific
// source may fill (X11 keeps none, so it starts empty), or when the test the
// hot-key layer installs finds that another program holds it. GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include "GlobalShortcuts/Shortcut.h"

namespace GlobalShortcuts {

const std::vector<Shortcut>& systemShortcuts();
void setSystemShortcuts(std::vector<Shortcut> shortcuts);

// The test for a combination held by another program; an empty function removes it.
using HeldElsewhereTest = std::function<bool(const Shortcut&)>;
void setHeldElsewhereTest(HeldElsewhereTest test);

bool isSystemShortcut(const Shortcut& shortcut);

}  // namespace GlobalShortcuts
