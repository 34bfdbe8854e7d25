// SPDX-License-Identifier: GPL-3.0-or-later
// The modifier flags of a key event in the module's own numbering, the one the
// stored modifier masks were designed around: each flag is one fixed bit, and the
// masks the module compares with (0x9D0000 and the like) apply to these bits as
// they are. Bits without a named flag are kept, so a mask can be tested against
// any event's flags. Conversions to and from X11 and Qt live in
// ModifierConversions.h.
#pragma once

#include <cstdint>

namespace GlobalShortcuts {

struct CocoaFlags {
  std::uint64_t rawValue = 0;

  static const CocoaFlags capsLock, shift, control, option, command, numericPad,
      function;

  constexpr bool contains(CocoaFlags flags) const {
    return (rawValue & flags.rawValue) == flags.rawValue;
  }
  constexpr bool isEmpty() const { return rawValue == 0; }

  friend constexpr CocoaFlags operator|(CocoaFlags a, CocoaFlags b) {
    return {a.rawValue | b.rawValue};
  }
  friend constexpr CocoaFlags operator&(CocoaFlags a, CocoaFlags b) {
    return {a.rawValue & b.rawValue};
  }
  constexpr CocoaFlags operator~() const { return {~rawValue}; }
  constexpr CocoaFlags& operator|=(CocoaFlags other) {
    rawValue |= other.rawValue;
    return *this;
  }
  friend constexpr bool operator==(CocoaFlags, CocoaFlags) = default;
};

inline constexpr CocoaFlags CocoaFlags::capsLock{0x10000}, CocoaFlags::shift{0x20000},
    CocoaFlags::control{0x40000}, CocoaFlags::option{0x80000},
    CocoaFlags::command{0x100000}, CocoaFlags::numericPad{0x200000},
    CocoaFlags::function{0x800000};

}  // namespace GlobalShortcuts
