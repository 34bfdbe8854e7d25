// SPDX-License-Identifier: GPL-3.0-or-later
// The text a user sees for a shortcut.
#include "GlobalShortcuts/LayoutCharacter.h"
#include "GlobalShortcuts/ModifierConversions.h"
#include "GlobalShortcuts/Shortcut.h"
#include "GlobalShortcuts/SpecialKeys.h"
#include "GlobalShortcuts/TitleCase.h"

namespace GlobalShortcuts {
namespace {

QString keyText(std::int64_t keyCode) {
  if (const SpecialKey* special = specialKey(keyCode)) return special->symbol;
  const auto character = layoutCharacter(keyCode);
  if (!character) return QStringLiteral("\uFFFD");
  const char32_t codePoint = *character;
  return titleCase(QString::fromUcs4(&codePoint, 1));
}

}  // namespace

QString Shortcut::description() const {
  return modifierSymbols(cocoaModifiers()) + keyText(carbonKeyCode);
}

}  // namespace GlobalShortcuts
