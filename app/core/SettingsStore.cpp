// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "app/core/FileDescriptor.h"
#include "app/core/LogCategories.h"
#include "app/core/Logger.h"
#include "app/core/SettingsKeys.h"
#include "app/core/SettingsSalvage.h"

namespace velquin {
namespace {

// Up to `most` bytes of the open file `fd`; nothing when reading fails.
std::optional<QByteArray> readAtMost(int fd, qint64 most) {
  // Reads 64 KiB at a time until end of file or until the total reaches `most`. A read cut short
  // by a signal is repeated, and any other error discards what was read.
  QByteArray bytes;
  char buffer[64 * 1024];
  while (bytes.size() < most) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(buffer, static_cast<qsizetype>(got));
  }
  return bytes;
}

QString qtPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

bool isSpace(QChar c) { return c.isSpace(); }

// Casting an out-of-range double to int64 is undefined, so the value is clamped first; kMax rounds
// to 2^63 as a double. Examples: 2.9 gives 2, -2.9 gives -2, 1e30 gives the maximum and NaN gives
// 0.
std::int64_t truncated(double number) {
  if (std::isnan(number)) return 0;
  constexpr double kMax = 9223372036854775807.0;
  if (number >= kMax) return std::numeric_limits<std::int64_t>::max();
  if (number <= -kMax) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(number);
}

// Before each digit it checks that value * 10 + digit still fits, so overflow clamps instead of
// wrapping. Examples: "  -42px" gives -42, "abc" gives 0, and twenty nines give the maximum, or
// the minimum with a leading minus.
std::int64_t leadingInteger(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    const int digit = text[i].unicode() - '0';
    if (value > (kMax - digit) / 10) {
      return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

// Only one character decides, found after skipping white space, one sign and the leading zeros.
// Examples: " -007" stops at '7' and is true, "yes" is true, "000" runs out of text and is false,
// and "0x1" stops at 'x' and is false.
bool textMeansTrue(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
  while (i < text.size() && text[i] == QLatin1Char('0')) ++i;
  if (i >= text.size()) return false;
  const QChar c = text[i];
  return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') ||
         c == QLatin1Char('t') || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) { load(); }

SettingsStore& SettingsStore::shared() {
  // Allocated once and never deleted, so the store is still usable while other statics are
  // destroyed at exit.
  static SettingsStore* const store = new SettingsStore(defaultFile());
  return *store;
}

std::filesystem::path SettingsStore::defaultFile() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path folder;
  // Only an absolute XDG_CONFIG_HOME is used; an unset, empty or relative value falls back to
  // ~/.config.
  if (configHome && configHome[0] == '/') {
    folder = configHome;
  } else {
    folder = std::filesystem::path(QDir::homePath().toStdString()) / ".config";
  }
  return folder / "Velquin" / "settings.json";
}

void SettingsStore::load() {
  struct stat status {};
  // A missing file, or a path through something that is not a folder, leaves the store empty and
  // reports nothing. Any other stat failure counts as damaged, with nothing to salvage.
  if (::stat(file_.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) loadDamaged({});
    return;
  }
  if (!S_ISREG(status.st_mode)) return loadDamaged({});
  // Not blocking: should the file turn into a FIFO after the check, opening it
  // still returns at once, and fstat refuses it.
  const FileDescriptor in(::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0 || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) return loadDamaged({});
  // Asking for one byte past the limit lets the size check below tell a file of exactly 1 MiB from
  // a larger one.
  std::optional<QByteArray> read = readAtMost(in.get(), kMaxFileBytes + 1);
  if (!read) return loadDamaged({});
  const QByteArray bytes = std::move(*read);
  if (bytes.size() > kMaxFileBytes) return loadDamaged({});
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  // Bytes that do not parse, or that parse to something other than an object, go to the salvage so
  // that the members which still read survive.
  if (error.error != QJsonParseError::NoError || !document.isObject()) return loadDamaged(bytes);
  values_ = document.object();
  leaveOutTermsThatAreNotText();
}

void SettingsStore::leaveOutTermsThatAreNotText() {
  const QJsonValue stored = values_.value(SettingsKeys::customTerms);
  if (!stored.isArray()) return;
  QJsonArray terms;
  for (const QJsonValue& element : stored.toArray()) {
    if (element.isString()) {
      terms.append(element);
    } else {
      // QJsonDocument holds only an array or an object, so the element is wrapped in a one-element
      // array and the brackets are cut off: 42 becomes "[42]" and then "42", and null becomes
      // "null".
      const QJsonDocument item(QJsonArray{element});
      const QByteArray text = item.toJson(QJsonDocument::Compact);
      leftOutTerms_ << QString::fromUtf8(text.mid(1, text.size() - 2));
    }
  }
  // The stored list is replaced only when something was left out.
  if (leftOutTerms_.isEmpty()) return;
  values_.insert(SettingsKeys::customTerms, terms);
  report(Problem::termsLeftOut);
}

void SettingsStore::loadDamaged(const QByteArray& readable) {
  // Kept aside rather than overwritten: the user may still want what it holds.
  values_ = salvagedMembers(readable);
  // setAsideCorruptFile_ makes the next save rename the file before writing. damaged_ stays set
  // afterwards, so damagedFile() can still point at the renamed copy.
  damaged_ = true;
  setAsideCorruptFile_ = true;
  report(Problem::setAside);
  leaveOutTermsThatAreNotText();
}

std::optional<std::filesystem::path> SettingsStore::damagedFile() const {
  if (!damaged_) return std::nullopt;
  return setAsideCorruptFile_ ? file_ : corruptFile();
}

// The suffix is added to the whole name, so settings.json becomes settings.json.corrupt in the
// same folder.
std::filesystem::path SettingsStore::corruptFile() const { return file_.string() + ".corrupt"; }

void SettingsStore::setProblemHandler(ProblemHandler handler) {
  problemHandler_ = std::move(handler);
  if (!problemHandler_) return;
  // The queue is emptied before the calls, and the handler hears each waiting problem in the order
  // it arose. Setting a null handler leaves the queue for the next one.
  for (const Problem problem : std::exchange(unheard_, {})) problemHandler_(problem);
}

void SettingsStore::report(Problem problem) {
  // reported_ keeps every problem ever raised, so a second failed save is neither handed on nor
  // queued.
  if (!reported_.insert(problem).second) return;
  if (problemHandler_) problemHandler_(problem);
  else unheard_.push_back(problem);
}

GlobalShortcuts::DefaultsValue SettingsStore::value(const QString& key) const {
  const QJsonValue stored = object(key);
  if (stored.isUndefined()) return {};
  if (stored.isBool()) return GlobalShortcuts::DefaultsValue::ofBool(stored.toBool());
  if (stored.isString()) return GlobalShortcuts::DefaultsValue::ofString(stored.toString());
  return GlobalShortcuts::DefaultsValue::ofOther();
}

std::int64_t SettingsStore::integer(const QString& key) const {
  const QJsonValue stored = object(key);
  // A stored 3.7 gives 3, "12 files" gives 12 and true gives 1.
  if (stored.isDouble()) return truncated(stored.toDouble());
  if (stored.isString()) return leadingInteger(stored.toString());
  if (stored.isBool()) return stored.toBool() ? 1 : 0;
  return 0;
}

bool SettingsStore::boolean(const QString& key) const {
  const QJsonValue stored = object(key);
  if (stored.isBool()) return stored.toBool();
  if (stored.isDouble()) return stored.toDouble() != 0;
  if (stored.isString()) return textMeansTrue(stored.toString());
  return false;
}

std::optional<QString> SettingsStore::string(const QString& key) const {
  const QJsonValue stored = object(key);
  if (!stored.isString()) return std::nullopt;
  return stored.toString();
}

std::optional<QStringList> SettingsStore::stringArray(const QString& key) const {
  const QJsonValue stored = object(key);
  if (!stored.isArray()) return std::nullopt;
  QStringList list;
  for (const QJsonValue& element : stored.toArray()) {
    // Unlike the custom-terms check at load, one element that is not a string spoils the whole
    // list: ["a", 1] gives nothing.
    if (!element.isString()) return std::nullopt;
    list << element.toString();
  }
  return list;
}

void SettingsStore::set(const QString& key, const QJsonValue& value) {
  values_.insert(key, value);
  // When the write fails, the change stays in values_ and the next save writes it along with later
  // changes.
  save();
}

void SettingsStore::remove(const QString& key) {
  values_.remove(key);
  save();
}

void SettingsStore::save() {
  const Logger log(lcApp());
  const std::filesystem::path folder = file_.parent_path();
  std::error_code error;
  // The parent chain is made with default modes, and only the last folder is made with mkdir and
  // mode 0700. If that fails, the value stays in memory and notSaved is reported.
  if (!std::filesystem::exists(folder, error)) {
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0) {
      log.error("Couldn't save the settings: %{public}s", "the folder can't be created");
      report(Problem::notSaved);
      return;
    }
  }
  // The flag is cleared whatever the rename returns, so the rename is attempted at most once.
  if (setAsideCorruptFile_) {
    std::filesystem::rename(file_, corruptFile(), error);
    setAsideCorruptFile_ = false;
  }
  QSaveFile out(qtPath(file_));
  const QByteArray bytes = QJsonDocument(values_).toJson(QJsonDocument::Indented);
  // QSaveFile writes to a temporary file and replaces the old one only on commit. The mode is set
  // before any byte is written, and a short write counts as a failure.
  if (!out.open(QIODevice::WriteOnly) || ::fchmod(out.handle(), 0600) != 0 ||
      out.write(bytes) != bytes.size() || !out.commit()) {
    log.error("Couldn't save the settings: %{public}s", out.errorString());
    report(Problem::notSaved);
  }
}

}  // namespace velquin
