// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/ModifierConversions.h"

#include <array>

namespace GlobalShortcuts {
namespace {

// In each column, zero, NoModifier or nullptr means the row has no counterpart there, and
// conversions skip it.
struct ModifierKey {
  CocoaFlags flag;
  std::int64_t carbon;  // 0: not part of a stored shortcut
  std::uint16_t x;      // 0: no X11 counterpart
  Qt::KeyboardModifier qt;
  const char* word;  // nullptr: never shown
};

// In the order the words are shown.
constexpr std::array<ModifierKey, 7> modifierKeys{{
    {CocoaFlags::control, CarbonModifier::control, 0x4, Qt::ControlModifier, "Ctrl+"},
    {CocoaFlags::option, CarbonModifier::option, 0x8, Qt::AltModifier, "Alt+"},
    {CocoaFlags::shift, CarbonModifier::shift, 0x1, Qt::ShiftModifier, "Shift+"},
    {CocoaFlags::command, CarbonModifier::command, 0x40, Qt::MetaModifier, "Super+"},
    {CocoaFlags::function, CarbonModifier::function, 0, Qt::NoModifier, "Fn+"},
    {CocoaFlags::capsLock, 0, 0x2, Qt::NoModifier, nullptr},
    {CocoaFlags::numericPad, 0, 0, Qt::KeypadModifier, nullptr},
}};

// The `column` values of the flags present, combined.
template <typename Mask, typename Column>
Mask toColumn(CocoaFlags flags, Column ModifierKey::*column) {
  // ORs the column values of the rows whose flag is present. For example, Control and Shift give a
  // carbon mask of 0x1000 | 0x200 = 0x1200.
  Mask mask{};
  for (const auto& key : modifierKeys)
    if (flags.contains(key.flag)) mask |= key.*column;
  return mask;
}

// The flags of the rows `isPresent` accepts.
template <typename Predicate>
CocoaFlags fromColumn(Predicate isPresent) {
  // Collects the flag of every row that the predicate accepts, testing each row independently.
  CocoaFlags flags;
  for (const auto& key : modifierKeys)
    if (isPresent(key)) flags |= key.flag;
  return flags;
}

}  // namespace

std::int64_t carbonModifierMask(CocoaFlags flags) {
  return toColumn<std::int64_t>(flags, &ModifierKey::carbon);
}

// The carbon != 0 test is needed: for Caps Lock and Numeric Pad, (mask & 0) == 0 would always hold
// and add them. For example, 0x1200 gives Control and Shift, and bits with no row are dropped.
CocoaFlags cocoaModifierFlags(std::int64_t carbonMask) {
  return fromColumn([&](const ModifierKey& key) {
    return key.carbon != 0 && (carbonMask & key.carbon) == key.carbon;
  });
}

// Words follow the row order, not the order of the bits, so Command with Control reads
// "Ctrl+Super+".
QString modifierSymbols(CocoaFlags flags) {
  QString symbols;
  for (const auto& key : modifierKeys)
    if (key.word != nullptr && flags.contains(key.flag)) symbols += QLatin1String(key.word);
  return symbols;
}

// Function and Numeric Pad contribute 0. For example, Control with Option gives 0x4 | 0x8 = 0xC.
std::uint16_t xModifierMask(CocoaFlags flags) {
  return toColumn<std::uint16_t>(flags, &ModifierKey::x);
}

// The nonzero test skips Function and Numeric Pad, as in cocoaModifierFlags. For example, a state
// of 0x5 gives Shift and Control.
CocoaFlags cocoaFlagsFromX(std::uint32_t xState) {
  return fromColumn([&](const ModifierKey& key) { return key.x != 0 && (xState & key.x) == key.x; });
}

Qt::KeyboardModifiers qtModifiers(CocoaFlags flags) {
  return toColumn<Qt::KeyboardModifiers>(flags, &ModifierKey::qt);
}

// QFlags::testFlag(Qt::NoModifier) is true for an empty set, so rows whose Qt column is NoModifier
// must be skipped explicitly.
CocoaFlags cocoaFlagsFromQt(Qt::KeyboardModifiers modifiers) {
  return fromColumn([&](const ModifierKey& key) {
    return key.qt != Qt::NoModifier && modifiers.testFlag(key.qt);
  });
}

}  // namespace GlobalShortcuts
