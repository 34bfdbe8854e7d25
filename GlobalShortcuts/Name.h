// SPDX-License-Identifier: GPL-3.0-or-later
// The name of one shortcut slot. Its raw value identifies the slot and ends the
// slot's key in the DefaultsStore ("GlobalShortcuts_" + rawValue); its default
// shortcut is fixed at creation. Names are equal, and hash alike, when their raw
// values are equal, whatever their defaults.
//
// Creating a name with a default stores that default when the slot's key is
// absent (registering it as a hot key and announcing the change); a key holding
// anything at all, false or an unreadable value included, is left as it is.
// Creating any name also starts menu tracking once an application object exists.
// GUI thread only.
#pragma once

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <optional>

#include "GlobalShortcuts/Shortcut.h"

namespace GlobalShortcuts {

class Name {
 public:
  explicit Name(QString rawValue, std::optional<Shortcut> defaultShortcut = std::nullopt);

  const QString& rawValue() const { return rawValue_; }
  const std::optional<Shortcut>& defaultShortcut() const { return defaultShortcut_; }

  // The slot's stored shortcut (getShortcut) and writing it (setShortcut).
  std::optional<Shortcut> shortcut() const;
  void setShortcut(const std::optional<Shortcut>& shortcut) const;

  friend bool operator==(const Name& a, const Name& b) { return a.rawValue_ == b.rawValue_; }

 private:
  QString rawValue_;
  std::optional<Shortcut> defaultShortcut_;
};

inline size_t qHash(const Name& name, size_t seed = 0) noexcept {
  return ::qHash(name.rawValue(), seed);
}

}  // namespace GlobalShortcuts

template <>
struct std::hash<GlobalShortcuts::Name> {
  size_t operator()(const GlobalShortcuts::Name& name) const noexcept {
    return GlobalShortcuts::qHash(name);
  }
};
