// SPDX-License-Identifier: GPL-3.0-or-later
// A DefaultsStore held in memory only, for tests and for a process that was given
// no other store. setValue() also stores kinds the module never writes itself
// (other values), so readers can be tried on them.
#pragma once

#include <QHash>

#include "GlobalShortcuts/DefaultsStore.h"

namespace GlobalShortcuts {

class MemoryDefaultsStore : public DefaultsStore {
 public:
  DefaultsValue value(const QString& key) const override;
  void setString(const QString& key, const QString& value) override;
  void setBool(const QString& key, bool value) override;
  void remove(const QString& key) override;
  QStringList keys() const override;

  // Stores `value` as it is; an absent value removes the key.
  void setValue(const QString& key, const DefaultsValue& value);

 private:
  QHash<QString, DefaultsValue> values_;
};

}  // namespace GlobalShortcuts
