// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/StrictJson.h"

#include <cstdint>

namespace velquin {
namespace {

// Bounds the recursion. The root object counts as depth 0, so at most 64 levels of containers,
// root included, are accepted.
constexpr int kDeepestNesting = 64;

// A recursive-descent JSON validator over UTF-8 bytes. It keeps nothing but the decoded keys of
// the outermost object.
class JsonReader {
 public:
  explicit JsonReader(std::string_view input) : input_(input) {}

  // Only an object at the top is accepted, and nothing but whitespace may follow it. Duplicate
  // keys are kept, in input order.
  std::optional<std::vector<std::string>> topLevelKeys() {
    skipSpace();
    if (peek() != '{') return std::nullopt;
    std::vector<std::string> keys;
    if (!readObject(0, &keys)) return std::nullopt;
    skipSpace();
    if (position_ != input_.size()) return std::nullopt;
    return keys;
  }

 private:
  // Gives "\0" at the end. Callers that must not read past the end test atEnd() first.
  char peek() const { return position_ < input_.size() ? input_[position_] : '\0'; }
  bool atEnd() const { return position_ >= input_.size(); }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++position_;
  }

  bool consume(char expected) {
    if (atEnd() || peek() != expected) return false;
    ++position_;
    return true;
  }

  // Dispatches on the first byte. Strings are decoded into a buffer that is thrown away, so they
  // are still checked.
  bool readValue(int depth) {
    skipSpace();
    if (atEnd()) return false;
    switch (peek()) {
      case '{':
        return readObject(depth + 1, nullptr);
      case '[':
        return readArray(depth + 1);
      case '"': {
        std::string ignored;
        return readString(ignored);
      }
      case 't':
        return readLiteral("true");
      case 'f':
        return readLiteral("false");
      case 'n':
        return readLiteral("null");
      default:
        return readNumber();
    }
  }

  // Nested objects pass a null key list, so only the root collects keys. Keys must be strings, and
  // a trailing comma fails, because "}" is not a string.
  bool readObject(int depth, std::vector<std::string>* keys) {
    if (depth >= kDeepestNesting || !consume('{')) return false;
    skipSpace();
    if (consume('}')) return true;
    while (true) {
      skipSpace();
      std::string key;
      if (!readString(key)) return false;
      if (keys) keys->push_back(std::move(key));
      skipSpace();
      if (!consume(':') || !readValue(depth)) return false;
      skipSpace();
      if (consume('}')) return true;
      if (!consume(',')) return false;
    }
  }

  // "[1,]" fails: the value after the comma starts with "]", and readNumber() rejects it.
  bool readArray(int depth) {
    if (depth >= kDeepestNesting || !consume('[')) return false;
    skipSpace();
    if (consume(']')) return true;
    while (true) {
      if (!readValue(depth)) return false;
      skipSpace();
      if (consume(']')) return true;
      if (!consume(',')) return false;
    }
  }

  bool readLiteral(std::string_view literal) {
    if (input_.substr(position_, literal.size()) != literal) return false;
    position_ += literal.size();
    return true;
  }

  bool readDigits() {
    const std::size_t start = position_;
    while (!atEnd() && peek() >= '0' && peek() <= '9') ++position_;
    return position_ > start;
  }

  // Follows the JSON number grammar: an optional minus, then "0" alone or a run of digits, then an
  // optional fraction and exponent, each needing a digit. "01", "1.", "+1" and a bare "-" all
  // fail.
  bool readNumber() {
    consume('-');
    if (consume('0')) {
      if (!atEnd() && peek() >= '0' && peek() <= '9') return false;
    } else if (!readDigits()) {
      return false;
    }
    if (consume('.') && !readDigits()) return false;
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
      ++position_;
      if (!consume('+')) consume('-');
      if (!readDigits()) return false;
    }
    return true;
  }

  // Reads exactly four hex digits. A bad digit fails the whole parse, so the moved position does
  // not matter.
  bool readHexQuad(std::uint32_t& value) {
    if (position_ + 4 > input_.size()) return false;
    value = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = input_[position_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<std::uint32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  // Writes a code point as one to four UTF-8 bytes. readEscape() gives at most 0x10FFFF.
  static void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
      out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
      out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
      out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
  }

  bool readEscape(std::string& out) {
    if (atEnd()) return false;
    const char c = input_[position_++];
    switch (c) {
      case '"': out.push_back('"'); return true;
      case '\\': out.push_back('\\'); return true;
      case '/': out.push_back('/'); return true;
      case 'b': out.push_back('\b'); return true;
      case 'f': out.push_back('\f'); return true;
      case 'n': out.push_back('\n'); return true;
      case 'r': out.push_back('\r'); return true;
      case 't': out.push_back('\t'); return true;
      case 'u': {
        std::uint32_t unit = 0;
        if (!readHexQuad(unit)) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          std::uint32_t low = 0;
          if (!readLiteral("\\u") || !readHexQuad(low) || low < 0xDC00 || low > 0xDFFF) return false;
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, unit);
        return true;
      }
      default:
        return false;
    }
  }

  // One UTF-8 sequence, shortest form, no surrogates.
  bool readUtf8(std::string& out) {
    // readString() calls this only before the end, so the lead byte exists.
    const auto lead = static_cast<unsigned char>(input_[position_]);
    int extra;
    std::uint32_t codePoint;
    if (lead < 0x80) { extra = 0; codePoint = lead; }
    else if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; codePoint = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; codePoint = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; codePoint = lead & 0x07; }
    else return false;
    if (position_ + 1 + extra > input_.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(input_[position_ + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Two-byte overlongs are already ruled out by leads 0xC0 and 0xC1. This rejects longer
    // overlongs, values past 0x10FFFF and encoded surrogates.
    if ((extra == 2 && codePoint < 0x800) || (extra == 3 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    out.append(input_.substr(position_, 1 + extra));
    position_ += 1 + extra;
    return true;
  }

  bool readString(std::string& out) {
    if (!consume('"')) return false;
    while (!atEnd()) {
      const char c = peek();
      if (c == '"') {
        ++position_;
        return true;
      }
      // Raw control bytes below 0x20 must be escaped. An unterminated string falls out of the loop
      // and fails.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') {
        ++position_;
        if (!readEscape(out)) return false;
      } else if (!readUtf8(out)) {
        return false;
      }
    }
    return false;
  }

  std::string_view input_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<std::vector<std::string>> objectKeys(std::string_view json) {
  return JsonReader(json).topLevelKeys();
}

}  // namespace velquin
