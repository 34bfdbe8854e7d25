// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/SettingsSalvage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace velquin {
namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class MemberScanner {
 public:
  explicit MemberScanner(const QByteArray& bytes) : bytes_(bytes) {}

  QJsonObject members() {
    QJsonObject object;
    skipSpace();
    if (!take('{')) return object;
    while (position_ < bytes_.size()) {
      skipSpace();
      if (take('}')) break;
      const qsizetype nameStart = position_;
      const qsizetype nameEnd = endOfValue();
      const std::optional<QJsonValue> name = parsed(bytes_.mid(nameStart, nameEnd - nameStart));
      if (nameEnd >= bytes_.size()) break;
      if (bytes_[nameEnd] != ':') {
        // A broken name: carry on after the next member separator.
        position_ = nameEnd + 1;
        continue;
      }
      const qsizetype valueStart = nameEnd + 1;
      qsizetype valueEnd = endOfValue(valueStart);
      while (valueEnd < bytes_.size() && bytes_[valueEnd] == ':') {
        // A member separator is missing: the value ends where the next member's
        // name begins, which is read next.
        if (const std::optional<qsizetype> nextName = lastStringStart(valueStart, valueEnd)) {
          valueEnd = *nextName;
          break;
        }
        valueEnd = endOfValue(valueEnd + 1);
      }
      const QByteArray valueText = bytes_.mid(valueStart, valueEnd - valueStart);
      // Cut short, the last value may be incomplete: only an array's whole
      // elements are kept from it.
      std::optional<QJsonValue> value = valueEnd < bytes_.size() ? parsed(valueText) : std::nullopt;
      if (!value) value = salvagedElements(valueText);
      if (name && name->isString() && value) object.insert(name->toString(), *value);
      if (valueEnd >= bytes_.size()) break;
      if (bytes_[valueEnd] == '"') {
        position_ = valueEnd;
        continue;
      }
      position_ = valueEnd + 1;
      if (bytes_[valueEnd] == '}') break;
    }
    return object;
  }

 private:
  // The first ',', ':' or '}' at or after `from` (the current position when not
  // given) outside strings and brackets; bytes_.size() when there is none. A ':'
  // after a value says the separator before the next member is missing.
  qsizetype endOfValue(std::optional<qsizetype> from = std::nullopt) {
    int depth = 0;
    bool inString = false;
    for (qsizetype i = from.value_or(position_); i < bytes_.size(); ++i) {
      const char c = bytes_[i];
      if (inString) {
        if (c == '\\') ++i;
        else if (c == '"') inString = false;
        continue;
      }
      if (c == '"') inString = true;
      else if (c == '[' || c == '{') ++depth;
      else if ((c == ']' || c == '}') && depth > 0) --depth;
      else if (depth == 0 && (c == ',' || c == '}' || c == ':')) return i;
    }
    return bytes_.size();
  }

  // Where the last string outside brackets in [from, end) opens, when something
  // comes before it and only white space after it: the name of a member whose
  // separator is missing; nothing otherwise.
  std::optional<qsizetype> lastStringStart(qsizetype from, qsizetype end) const {
    std::optional<qsizetype> last;
    int depth = 0;
    bool inString = false;
    for (qsizetype i = from; i < end; ++i) {
      const char c = bytes_[i];
      if (inString) {
        if (c == '\\') ++i;
        else if (c == '"') inString = false;
        continue;
      }
      if (isJsonSpace(c)) continue;
      last.reset();
      if (c == '"') {
        inString = true;
        if (depth == 0) last = i;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if ((c == ']' || c == '}') && depth > 0) {
        --depth;
      }
    }
    if (!last || inString) return std::nullopt;
    for (qsizetype i = from; i < *last; ++i) {
      if (!isJsonSpace(bytes_[i])) return last;
    }
    return std::nullopt;
  }

  // The elements of the array `text` opens that read on their own; nothing when
  // `text` opens no array.
  static std::optional<QJsonValue> salvagedElements(const QByteArray& text) {
    qsizetype at = 0;
    while (at < text.size() && isJsonSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '[') return std::nullopt;
    QJsonArray elements;
    for (++at; at < text.size();) {
      const char c = text[at];
      if (isJsonSpace(c) || c == ',') {
        ++at;
        continue;
      }
      if (c == ']') break;
      const std::optional<qsizetype> end = endOfElement(text, at);
      if (!end) break;
      if (const std::optional<QJsonValue> element = parsed(text.mid(at, *end - at))) elements.append(*element);
      at = *end;
    }
    return elements;
  }

  // Just past the element that starts at `from`: a string to its closing quote, an
  // array or object to its closing bracket, anything else up to the next space,
  // separator or opening of another value; nothing when the text ends first.
  static std::optional<qsizetype> endOfElement(const QByteArray& text, qsizetype from) {
    const char first = text[from];
    if (first == '"') {
      for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
      }
      return std::nullopt;
    }
    if (first == '[' || first == '{') {
      int depth = 0;
      bool inString = false;
      for (qsizetype i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
          if (c == '\\') ++i;
          else if (c == '"') inString = false;
        } else if (c == '"') {
          inString = true;
        } else if (c == '[' || c == '{') {
          ++depth;
        } else if ((c == ']' || c == '}') && --depth == 0) {
          return i + 1;
        }
      }
      return std::nullopt;
    }
    for (qsizetype i = from + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (isJsonSpace(c) || c == ',' || c == ']' || c == '"' || c == '[' || c == '{') return i;
    }
    return std::nullopt;
  }

  static std::optional<QJsonValue> parsed(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
      return std::nullopt;
    }
    return document.array().first();
  }

  void skipSpace() {
    while (position_ < bytes_.size() && isJsonSpace(bytes_[position_])) ++position_;
  }

  bool take(char c) {
    if (position_ >= bytes_.size() || bytes_[position_] != c) return false;
    ++position_;
    return true;
  }

  const QByteArray& bytes_;
  qsizetype position_ = 0;
};

}  // namespace

QJsonObject salvagedMembers(const QByteArray& bytes) { return MemberScanner(bytes).members(); }

}  // namespace velquin
