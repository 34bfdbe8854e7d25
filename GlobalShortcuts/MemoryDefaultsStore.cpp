// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlobalShortcuts/MemoryDefaultsStore.h"

namespace GlobalShortcuts {

// A key that was never stored yields QHash's default-constructed DefaultsValue.
DefaultsValue MemoryDefaultsStore::value(const QString& key) const {
  return values_.value(key);
}

// insert() replaces whatever value of any kind the key held before.
void MemoryDefaultsStore::setString(const QString& key, const QString& value) {
  values_.insert(key, DefaultsValue::ofString(value));
}

void MemoryDefaultsStore::setBool(const QString& key, bool value) {
  values_.insert(key, DefaultsValue::ofBool(value));
}

void MemoryDefaultsStore::remove(const QString& key) { values_.remove(key); }

QStringList MemoryDefaultsStore::keys() const { return values_.keys(); }

// An absent value is turned into a removal, so this path never leaves an absent entry in the hash
// for keys() to list.
void MemoryDefaultsStore::setValue(const QString& key, const DefaultsValue& value) {
  if (value.isAbsent())
    values_.remove(key);
  else
    values_.insert(key, value);
}

}  // namespace GlobalShortcuts
