// SPDX-License-Identifier: GPL-3.0-or-later
// Log lines written in the design's format strings, with private values hidden.
//
// A format holds conversions such as "%{public}ld", "%{private}s" or "%{public}@"
// between literal text ("%%" writes one "%"). Each conversion takes the next
// argument: integers in plain decimal, floating-point values in their shortest
// form, text as it is. A private argument is written "<private>", never its
// value; a conversion without a privacy mark is public for numbers and private
// for text. A missing argument writes nothing; extra arguments are ignored.
//
// Levels: the design's default level goes to qCInfo, info to qCDebug and error to
// qCCritical of the logger's category. While a LogCapture exists on the GUI
// thread, every line is also handed to it as a LogRecord with all values
// (private ones included), so tests can read them.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velquin {

enum class LogLevel { defaultLevel, info, error };

using LogValue = std::variant<std::int64_t, double, QString>;

struct LogRecord {
  QString category;
  LogLevel level = LogLevel::defaultLevel;
  QString format;
  std::vector<LogValue> values;
  QString text;      // as written to the log: private values replaced
  QString fullText;  // with every value written out
};

class Logger {
 public:
  explicit Logger(const QLoggingCategory& category) : category_(&category) {}

  template <typename... Args>
  void log(std::string_view format, const Args&... args) const {
    write(LogLevel::defaultLevel, format, {toLogValue(args)...});
  }
  template <typename... Args>
  void info(std::string_view format, const Args&... args) const {
    write(LogLevel::info, format, {toLogValue(args)...});
  }
  template <typename... Args>
  void error(std::string_view format, const Args&... args) const {
    write(LogLevel::error, format, {toLogValue(args)...});
  }

  // The text of `format` with `values`; private ones hidden unless `revealPrivate`.
  static QString render(std::string_view format, const std::vector<LogValue>& values,
                        bool revealPrivate);

 private:
  template <typename T>
  static LogValue toLogValue(const T& value) {
    if constexpr (std::same_as<T, bool>) {
      return std::int64_t{value ? 1 : 0};
    } else if constexpr (std::integral<T>) {
      return static_cast<std::int64_t>(value);
    } else if constexpr (std::floating_point<T>) {
      return static_cast<double>(value);
    } else if constexpr (std::same_as<T, std::filesystem::path>) {
      return QString::fromStdString(value.string());
    } else if constexpr (std::convertible_to<T, std::string_view>) {
      return QString::fromUtf8(std::string_view(value));
    } else {
      return QString(value);
    }
  }

  void write(LogLevel level, std::string_view format, std::vector<LogValue> values) const;

  const QLoggingCategory* category_;
};

// Collects every log line written on this thread while it exists. Captures nest:
// the newest one receives the lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& records() const { return records_; }
  // The written texts of the records of one category, in order.
  QStringList texts(const QString& category) const;
  void clear() { records_.clear(); }

 private:
  friend class Logger;
  std::vector<LogRecord> records_;
  LogCapture* previous_;
};

}  // namespace velquin
