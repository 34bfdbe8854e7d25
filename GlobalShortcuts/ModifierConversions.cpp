// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/ModifierConversions.h"

#include <array>

namespace GlobalShortcuts {
namespace {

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

}  // namespace

std::int64_t carbonModifierMask(CocoaFlags flags) {
  std::int64_t mask = 0;
  for (const auto& key : modifierKeys)
    if (flags.contains(key.flag)) mask |= key.carbon;
  return mask;
}

CocoaFlags cocoaModifierFlags(std::int64_t carbonMask) {
  CocoaFlags flags;
  for (const auto& key : modifierKeys)
    if (key.carbon != 0 && (carbonMask & key.carbon) == key.carbon) flags |= key.flag;
  return flags;
}

QString modifierSymbols(CocoaFlags flags) {
  QString symbols;
  for (const auto& key : modifierKeys)
    if (key.word != nullptr && flags.contains(key.flag)) symbols += QLatin1String(key.word);
  return symbols;
}

std::uint16_t xModifierMask(CocoaFlags flags) {
  std::uint16_t mask = 0;
  for (const auto& key : modifierKeys)
    if (flags.contains(key.flag)) mask |= key.x;
  return mask;
}

CocoaFlags cocoaFlagsFromX(std::uint32_t xState) {
  CocoaFlags flags;
  for (const auto& key : modifierKeys)
    if (key.x != 0 && (xState & key.x) == key.x) flags |= key.flag;
  return flags;
}

Qt::KeyboardModifiers qtModifiers(CocoaFlags flags) {
  Qt::KeyboardModifiers modifiers;
  for (const auto& key : modifierKeys)
    if (flags.contains(key.flag)) modifiers |= key.qt;
  return modifiers;
}

CocoaFlags cocoaFlagsFromQt(Qt::KeyboardModifiers modifiers) {
  CocoaFlags flags;
  for (const auto& key : modifierKeys)
    if (key.qt != Qt::NoModifier && modifiers.testFlag(key.qt)) flags |= key.flag;
  return flags;
}

}  // namespace GlobalShortcuts
