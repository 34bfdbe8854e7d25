// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where modifier keys change numbering. Each modifier key is one row:
//
//   key          flag       stored bit  X11 mask        Qt modifier     word
//   Control      0x40000    0x1000      ControlMask 0x4 ControlModifier "Ctrl+"
//   Option       0x80000    0x800       Mod1 0x8        AltModifier     "Alt+"
//   Shift        0x20000    0x200       ShiftMask 0x1   ShiftModifier   "Shift+"
//   Command      0x100000   0x100       Mod4 0x40       MetaModifier    "Super+"
//   Function     0x800000   0x20000     -               -               "Fn+"
//   Caps Lock    0x10000    -           LockMask 0x2    -               -
//   Numeric Pad  0x200000   -           -               KeypadModifier  -
//
// Every conversion tests each bit on its own and drops bits it has no row for: Num
// Lock (Mod2) and AltGr (Mod5, Qt's GroupSwitchModifier) never belong to a
// shortcut, AltGr is never Option and Ctrl is never Command. Function has no X11
// or Qt counterpart, so a shortcut with Function can be neither grabbed nor typed.
#pragma once

#include <QString>
#include <Qt>

#include <cstdint>

#include "GlobalShortcuts/CocoaFlags.h"

namespace GlobalShortcuts {

namespace CarbonModifier {
inline constexpr std::int64_t command = 0x100;
inline constexpr std::int64_t shift = 0x200;
inline constexpr std::int64_t option = 0x800;
inline constexpr std::int64_t control = 0x1000;
inline constexpr std::int64_t function = 0x20000;
}  // namespace CarbonModifier

// Flags → stored mask (the first five rows).
std::int64_t carbonModifierMask(CocoaFlags flags);
// Stored mask → flags (the first five rows).
CocoaFlags cocoaModifierFlags(std::int64_t carbonMask);
// The words of the flags present, in the table's order, nothing between them:
// Shift and Command read "Shift+Super+".
QString modifierSymbols(CocoaFlags flags);

// Flags → X11 modifier mask (the X11 column).
std::uint16_t xModifierMask(CocoaFlags flags);
// X11 modifier state → flags.
CocoaFlags cocoaFlagsFromX(std::uint32_t xState);

// Flags → Qt keyboard modifiers (the Qt column).
Qt::KeyboardModifiers qtModifiers(CocoaFlags flags);
// Qt keyboard modifiers → flags.
CocoaFlags cocoaFlagsFromQt(Qt::KeyboardModifiers modifiers);

}  // namespace GlobalShortcuts
