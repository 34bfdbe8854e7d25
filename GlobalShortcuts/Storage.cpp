// SPDX-License-Identifier: GPL-3.0-or-later
// The slots in the DefaultsStore: reading, storing, clearing and resetting them.
#include "GlobalShortcuts/GlobalShortcuts.h"
#include "GlobalShortcuts/ModuleState.h"
#include "GlobalShortcuts/Registration.h"
#include "GlobalShortcuts/ShortcutCenter.h"

namespace GlobalShortcuts {

// Delegates to getShortcut.
std::optional<Shortcut> Shortcut::fromName(const Name& name) { return getShortcut(name); }

// Only the pointer is kept, so the store must outlive its use; every function below dereferences
// it without checking, so this must be called first.
void setDefaultsStore(DefaultsStore& store) { moduleState().defaults = &store; }

std::optional<Shortcut> getShortcut(const Name& name) {
  // Anything but a string yields none, including an absent key and the false that clearing writes;
  // a string that fails to decode also yields none.
  const DefaultsValue value = moduleState().defaults->value(storageKey(name));
  if (value.kind != DefaultsValue::Kind::string) return std::nullopt;
  return Shortcut::decode(value.string);
}

void saveShortcut(const Shortcut& shortcut, const Name& name) {
  // The old shortcut is read before the slot is overwritten.
  const auto old = getShortcut(name);
  moduleState().defaults->setString(storageKey(name), shortcut.encoded());
  // The slot holds the new shortcut already, so the old one stays live only for
  // the other names that still use it.
  if (old) releaseShortcut(*old);
  registerIfNeeded(shortcut);
  // Posts even when the saved shortcut equals the old one.
  postShortcutChanged(name);
}

void setShortcut(const std::optional<Shortcut>& shortcut, const Name& name) {
  if (shortcut) {
    saveShortcut(*shortcut, name);
    return;
  }
  const auto old = getShortcut(name);
  // A slot with no readable shortcut is left as it is and nothing is posted.
  if (!old) return;
  // A name with a default keeps an explicit false, so hasStoredValue and storedNames still see the
  // slot while getShortcut reads none; a name without a default loses its key.
  if (name.defaultShortcut())
    moduleState().defaults->setBool(storageKey(name), false);
  else
    moduleState().defaults->remove(storageKey(name));
  releaseShortcut(*old);
  postShortcutChanged(name);
}

bool hasStoredValue(const Name& name) {
  // Any kind of value counts, including false.
  return !moduleState().defaults->value(storageKey(name)).isAbsent();
}

std::vector<Name> storedNames() {
  const QString prefix = QLatin1String(keyPrefix);
  std::vector<Name> names;
  for (const QString& key : moduleState().defaults->keys())
    if (key.startsWith(prefix)) names.emplace_back(key.mid(prefix.size()));
  return names;
}

void reset(const std::vector<Name>& names) {
  // A name without a default is cleared; a name with one gets its default saved, which posts a
  // change.
  for (const Name& name : names) setShortcut(name.defaultShortcut(), name);
}

// Covers every stored slot, including those cleared to false.
void resetAll() { reset(storedNames()); }

void postShortcutChanged(const Name& name) {
  emit ShortcutCenter::instance().shortcutByNameDidChange(name);
}

}  // namespace GlobalShortcuts
