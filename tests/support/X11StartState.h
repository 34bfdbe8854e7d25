// SPDX-License-Identifier: GPL-3.0-or-later
// The state every test on the suite's shared X server starts from, whatever the
// programs of an earlier test left behind: no key and no pointer button held (a
// press injected through XTest stays down until something releases it), the
// pointer parked in the bottom-left corner of the screen, the keyboard focus on
// the root window (no window of a test has it), and no window of an earlier test
// still mapped.
//
// Every *X11Test program links X11StartState.cpp, which restores this state before
// the program's tests run; each test of the suite runs in a program of its own.
#pragma once

#include <string>

namespace velquin::test {

// Brings the X server named by DISPLAY to the start state. Windows of programs
// that are still ending are waited for (generously: the machine may be busy).
// An empty string on success, else what could not be restored. Does nothing
// without a display.
std::string restoreX11StartState();

}  // namespace velquin::test
