// SPDX-License-Identifier: GPL-3.0-or-later
// Every key the program keeps between runs, in one JSON file.
//
// The file is "$XDG_CONFIG_HOME/Velquin/settings.json" (else
// "~/.config/Velquin/settings.json"), read once when the store is made. Only a
// regular file is read (a FIFO, a device or a link to one is never opened for
// reading, so a launch cannot hang on it), at most 1 MiB of it. A missing file
// reads as empty. A file that cannot be read, is not a regular file, is larger
// than 1 MiB or is not a well-formed JSON object is damaged: every member that
// still reads is kept (salvagedMembers), and the file is renamed to
// "settings.json.corrupt" just before the first write.
// Every set or remove is written through at once, atomically, the file with mode
// 0600 in a folder made with mode 0700; a failed write is logged and the value
// stays in memory. Changes made by others after loading are neither seen nor kept.
// The custom terms are a list of texts: an item of that list that is not text
// (a number, a list...) is left out when the file is read, the other terms are
// kept, and leftOutTerms() gives each item left out as its JSON text.
// The problem handler hears of a damaged file, of terms left out and of a failed
// write, each at most
// once per store; one that arose before the handler was set is handed to it when
// it is set.
// Use one store per file in a process: two would overwrite each other's keys.
//
// Typed reads follow the user-defaults rules:
// - integer: a number truncated toward zero (clamped to 64 bits); a string's
//   leading integer (after white space and an optional sign); a bool as 0 or 1;
//   anything else 0;
// - boolean: a bool; a number other than 0; a string whose first character after
//   white space, an optional sign and zeros is Y, y, T, t or 1-9; else false;
// - string: a string, else nothing; stringArray: an array of strings only, else
//   nothing; object: the stored JSON value (undefined when absent).
// As the shortcut module's DefaultsStore it reads and writes the same keys.
// GUI thread only.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "GlobalShortcuts/DefaultsStore.h"

namespace velquin {

class SettingsStore : public GlobalShortcuts::DefaultsStore {
 public:
  static constexpr qint64 kMaxFileBytes = 1024 * 1024;

  enum class Problem { setAside, termsLeftOut, notSaved };
  using ProblemHandler = std::function<void(Problem)>;

  explicit SettingsStore(std::filesystem::path file);

  // The program's store at defaultFile(), made on first use.
  static SettingsStore& shared();
  static std::filesystem::path defaultFile();

  const std::filesystem::path& file() const { return file_; }
  // Where a damaged file's bytes lie now: the file itself until it is set aside,
  // then "settings.json.corrupt"; nothing when the file read well.
  std::optional<std::filesystem::path> damagedFile() const;
  const QStringList& leftOutTerms() const { return leftOutTerms_; }

  QJsonValue object(const QString& key) const { return values_.value(key); }
  bool contains(const QString& key) const { return values_.contains(key); }

  std::int64_t integer(const QString& key) const;
  bool boolean(const QString& key) const;
  std::optional<QString> string(const QString& key) const;
  std::optional<QStringList> stringArray(const QString& key) const;

  void set(const QString& key, const QJsonValue& value);

  GlobalShortcuts::DefaultsValue value(const QString& key) const override;
  void setString(const QString& key, const QString& value) override { set(key, value); }
  void setBool(const QString& key, bool value) override { set(key, value); }
  void remove(const QString& key) override;
  QStringList keys() const override { return values_.keys(); }

  void setProblemHandler(ProblemHandler handler);

 private:
  void load();
  void loadDamaged(const QByteArray& readable);
  void leaveOutTermsThatAreNotText();
  void save();
  void report(Problem problem);
  std::filesystem::path corruptFile() const;

  std::filesystem::path file_;
  QJsonObject values_;
  bool damaged_ = false;
  bool setAsideCorruptFile_ = false;
  QStringList leftOutTerms_;
  ProblemHandler problemHandler_;
  std::set<Problem> reported_;
  std::vector<Problem> unheard_;
};

}  // namespace velquin
