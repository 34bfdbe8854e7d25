// SPDX-License-Identifier: GPL-3.0-or-later
// Shortcuts as Qt key sequences, and their conflicts with menu actions.
#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <unicode/uchar.h>

#include "GlobalShortcuts/LayoutCharacter.h"
#include "GlobalShortcuts/ModifierConversions.h"
#include "GlobalShortcuts/ModuleState.h"
#include "GlobalShortcuts/Shortcut.h"
#include "GlobalShortcuts/SpecialKeys.h"

namespace GlobalShortcuts {
namespace {

// Depth first: each action's own shortcuts are checked before its submenu is searched, so the
// first match in menu order is returned. An action matches when any of its shortcuts equals the
// sequence exactly.
QAction* findAction(const QMenu* menu, const QKeySequence& sequence) {
  for (QAction* action : menu->actions()) {
    if (action->shortcuts().contains(sequence)) return action;
    if (const QMenu* submenu = action->menu())
      if (QAction* found = findAction(submenu, sequence)) return found;
  }
  return nullptr;
}

}  // namespace

// Function has no Qt counterpart here, so any shortcut with it has no sequence.
std::optional<QKeySequence> Shortcut::keySequence() const {
  if (carbonModifiers & CarbonModifier::function) return std::nullopt;
  Qt::Key key;
  if (const SpecialKey* special = specialKey(carbonKeyCode)) {
    // Keypad keys carry no Qt key, so they give no sequence either.
    if (!special->qtKey) return std::nullopt;
    key = *special->qtKey;
  } else {
    const auto character = layoutCharacter(carbonKeyCode);
    if (!character) return std::nullopt;
    // Qt names a character key by its upper-case code point.
    key = static_cast<Qt::Key>(u_toupper(static_cast<UChar32>(*character)));
  }
  return QKeySequence(QKeyCombination(qtModifiers(cocoaModifiers()), key));
}

// The sequence is computed once for the whole search; a shortcut without one, or a null menu,
// conflicts with nothing.
QAction* Shortcut::conflictingMenuItem(const QMenu* menu) const {
  const auto sequence = keySequence();
  if (!sequence || menu == nullptr) return nullptr;
  return findAction(menu, *sequence);
}

QAction* Shortcut::conflictingMainMenuItem() const {
  // The stored pointers are QPointers, so a menu destroyed since setMainMenus yields nullptr here,
  // which conflictingMenuItem answers with no conflict.
  for (const QPointer<QMenu>& menu : moduleState().mainMenus)
    if (QAction* found = conflictingMenuItem(menu.data())) return found;
  return nullptr;
}

// Replaces the whole list rather than appending to it; holding QPointers keeps deleted menus from
// leaving dangling entries behind.
void setMainMenus(const QList<QMenu*>& menus) {
  QList<QPointer<QMenu>>& mainMenus = moduleState().mainMenus;
  mainMenus.clear();
  for (QMenu* menu : menus) mainMenus.append(menu);
}

}  // namespace GlobalShortcuts
