// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/Logger.h"

#include <QLocale>

namespace velquin {
namespace {

// This is per thread, so a capture never receives lines written on another thread; each LogCapture
// remembers the one it displaced in previous_.
thread_local LogCapture* activeCapture = nullptr;

// Only doubles use the shortest form that reads back equal: 0.1 gives "0.1", not
// "0.10000000000000001".
QString valueText(const LogValue& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return QString::number(*number);
  if (const auto* real = std::get_if<double>(&value)) {
    return QString::number(*real, 'g', QLocale::FloatingPointShortest);
  }
  return std::get<QString>(value);
}

// Length modifiers are skipped, so "%ld" and "%lld" read like "%d"; the conversion letter after
// them is never examined.
bool isLengthModifier(char c) {
  return c == 'l' || c == 'h' || c == 'q' || c == 'j' || c == 'z' || c == 't' || c == 'L';
}

}  // namespace

QString Logger::render(std::string_view format, const std::vector<LogValue>& values,
                       bool revealPrivate) {
  // `next` counts the arguments already consumed; `i` walks the format bytes.
  QString text;
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      // The literal run up to the next '%' is copied in one piece, decoded as UTF-8.
      std::size_t end = format.find('%', i);
      if (end == std::string_view::npos) end = format.size();
      text += QString::fromUtf8(format.substr(i, end - i));
      i = end;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      text += QLatin1Char('%');
      i += 2;
      continue;
    }
    ++i;
    enum class Privacy { unmarked, publicValue, privateValue } privacy = Privacy::unmarked;
    // "{public}" is 8 characters and "{private}" 9; any other brace text is not a mark and falls
    // through as modifiers or conversion.
    if (format.substr(i).starts_with("{public}")) {
      privacy = Privacy::publicValue;
      i += 8;
    } else if (format.substr(i).starts_with("{private}")) {
      privacy = Privacy::privateValue;
      i += 9;
    }
    while (i < format.size() && isLengthModifier(format[i])) ++i;
    // A '%' at the very end consumes no character but still takes an argument.
    if (i < format.size()) ++i;  // the conversion character
    // With no argument left, the conversion writes nothing and the loop goes on with the literal
    // text.
    if (next >= values.size()) continue;
    const LogValue& value = values[next++];
    const bool isText = std::holds_alternative<QString>(value);
    // "%s" hides text and "%ld" shows a number; "%{public}s" shows the text and "%{private}ld"
    // hides the number.
    const bool hidden = privacy == Privacy::privateValue || (privacy == Privacy::unmarked && isText);
    text += hidden && !revealPrivate ? QStringLiteral("<private>") : valueText(value);
  }
  return text;
}

void Logger::write(LogLevel level, std::string_view format, std::vector<LogValue> values) const {
  // With a capture active the format is rendered twice, hidden here for the log and revealed below
  // for the record.
  const QString text = render(format, values, false);
  switch (level) {
    case LogLevel::defaultLevel:
      qCInfo(*category_).noquote() << text;
      break;
    case LogLevel::info:
      qCDebug(*category_).noquote() << text;
      break;
    case LogLevel::error:
      qCCritical(*category_).noquote() << text;
      break;
  }
  if (activeCapture) {
    LogRecord record;
    record.category = QString::fromLatin1(category_->categoryName());
    record.level = level;
    record.format = QString::fromUtf8(format);
    record.fullText = render(format, values, true);
    // The values are moved only after the revealing render has read them.
    record.values = std::move(values);
    record.text = text;
    activeCapture->records_.push_back(std::move(record));
  }
}

LogCapture::LogCapture() : previous_(activeCapture) { activeCapture = this; }

LogCapture::~LogCapture() { activeCapture = previous_; }

QStringList LogCapture::texts(const QString& category) const {
  QStringList result;
  for (const LogRecord& record : records_) {
    // Categories are compared by exact name, as given to Q_LOGGING_CATEGORY, such as "notch".
    if (record.category == category) result << record.text;
  }
  return result;
}

}  // namespace velquin
