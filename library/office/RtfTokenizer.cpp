// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/RtfTokenizer.h"

#include <limits>

namespace velquin {

namespace {

// ASCII letters only, so bytes of 8-bit text never continue a control word name.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of one hex digit in either case, or -1, which the \' escape treats as malformed.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Each call returns one token and leaves position_ just past it. CR, LF and NUL between tokens are
// skipped, and a text token runs up to the next brace, backslash or such byte, so "ab\r\ncd" gives
// the two text tokens "ab" and "cd".
RtfToken RtfTokenizer::next() {
  while (position_ < bytes_.size()) {
    const char c = bytes_[position_];
    if (c == '{') {
      ++position_;
      return RtfToken(RtfToken::Kind::groupStart);
    }
    if (c == '}') {
      ++position_;
      return RtfToken(RtfToken::Kind::groupEnd);
    }
    if (c == '\\') return controlWord();
    if (c == '\r' || c == '\n' || c == '\0') {
      ++position_;
      continue;
    }
    const std::size_t start = position_;
    while (position_ < bytes_.size()) {
      const char t = bytes_[position_];
      if (t == '{' || t == '}' || t == '\\' || t == '\r' || t == '\n' || t == '\0') break;
      ++position_;
    }
    RtfToken token(RtfToken::Kind::text);
    token.word = bytes_.substr(start, position_ - start);
    return token;
  }
  return RtfToken(RtfToken::Kind::end);
}

RtfToken RtfTokenizer::controlWord() {
  ++position_;  // the backslash
  // A backslash as the very last byte ends the input instead of throwing.
  if (position_ >= bytes_.size()) return RtfToken(RtfToken::Kind::end);
  const char first = bytes_[position_];
  if (!isLetter(first)) {
    ++position_;
    // \'hh needs exactly two hex digits after the quote: "\'4" at the end throws the truncated
    // error, and "\'4g" throws the bad one.
    if (first == '\'') {
      if (position_ + 2 > bytes_.size()) throw RtfError("truncated \\' escape");
      const int high = hexValue(bytes_[position_]);
      const int low = hexValue(bytes_[position_ + 1]);
      if (high < 0 || low < 0) throw RtfError("bad \\' escape");
      position_ += 2;
      RtfToken token(RtfToken::Kind::hexByte);
      token.byte = static_cast<std::uint8_t>(high * 16 + low);
      return token;
    }
    RtfToken token(RtfToken::Kind::controlSymbol);
    // A backslash before CR yields the same symbol as one before LF.
    token.symbol = first == '\r' ? '\n' : first;
    return token;
  }
  // Names stop after 32 letters. The letters that follow start the next call as a plain text
  // token.
  const std::size_t start = position_;
  while (position_ < bytes_.size() && isLetter(bytes_[position_]) && position_ - start < 32) ++position_;
  RtfToken token(RtfToken::Kind::controlWord);
  token.word = bytes_.substr(start, position_ - start);
  bool negative = false;
  if (position_ < bytes_.size() && bytes_[position_] == '-' && position_ + 1 < bytes_.size() &&
      isDigit(bytes_[position_ + 1])) {
    negative = true;
    ++position_;
  }
  if (position_ < bytes_.size() && isDigit(bytes_[position_])) {
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    while (position_ < bytes_.size() && isDigit(bytes_[position_])) {
      // Digits keep accumulating, but the value is held at limit + 1, so no run of digits can
      // overflow.
      value = std::min<std::int64_t>(value * 10 + (bytes_[position_] - '0'), limit + 1);
      ++position_;
    }
    token.hasParameter = true;
    // Clamping example: "-99999999999" gives the int32 minimum and "99999999999" gives the int32
    // maximum.
    token.parameter = static_cast<std::int32_t>(negative ? -std::min(value, limit + 1) : std::min(value, limit));
  }
  // One space after a control word is its delimiter and belongs to the word, not to the text.
  if (position_ < bytes_.size() && bytes_[position_] == ' ') ++position_;
  if (token.word == "bin") {
    // A \bin without a parameter has length 0 and skips nothing.
    if (token.parameter < 0) throw RtfError("negative \\bin length");
    const auto length = static_cast<std::size_t>(token.parameter);
    if (length > bytes_.size() - position_) throw RtfError("\\bin data beyond the end");
    position_ += length;
  }
  return token;
}

}  // namespace velquin
