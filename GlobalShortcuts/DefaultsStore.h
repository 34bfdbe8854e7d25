// SPDX-License-Identifier: GPL-3.0-or-later
// The persistent key-value store the shortcut slots live in. The program passes
// its one settings store, which implements this interface; MemoryDefaultsStore
// serves tests. There must be a single store per process over a given file: two
// stores that each rewrite the file lose each other's keys.
//
// value() tells an absent key, a bool, a string and any other value apart (a
// number, an array, an object); the module writes only strings and bools and
// reads only strings. keys() lists every key present, in no particular order.
// Every call runs on the GUI thread.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>

namespace GlobalShortcuts {

struct DefaultsValue {
  enum class Kind { absent, boolean, string, other };

  Kind kind = Kind::absent;
  bool boolean = false;  // the value when kind is boolean
  QString string;        // the value when kind is string

  static DefaultsValue ofBool(bool value) { return {Kind::boolean, value, {}}; }
  static DefaultsValue ofString(QString value) { return {Kind::string, false, std::move(value)}; }
  static DefaultsValue ofOther() { return {Kind::other, false, {}}; }

  bool isAbsent() const { return kind == Kind::absent; }

  friend bool operator==(const DefaultsValue&, const DefaultsValue&) = default;
};

class DefaultsStore {
 public:
  virtual ~DefaultsStore() = default;

  virtual DefaultsValue value(const QString& key) const = 0;
  virtual void setString(const QString& key, const QString& value) = 0;
  virtual void setBool(const QString& key, bool value) = 0;
  // Removes the key; nothing happens when it is absent.
  virtual void remove(const QString& key) = 0;
  virtual QStringList keys() const = 0;
};

}  // namespace GlobalShortcuts
