// SPDX-License-Identifier: GPL-3.0-or-later
// RtfTokenizer: splits RTF bytes into group marks, control words, control symbols,
// "\'hh" bytes and runs of plain text, one token per next() call.
//
// Control-word parameters are signed and clamped to the range of int32. "\binN" data
// is skipped inside the tokenizer, so the bytes it holds ("{", "}", "\" included)
// never reach the caller; a negative or out-of-bounds N throws RtfError. Line breaks
// in the text are not text and are dropped, as RTF requires. The tokenizer only looks
// at the bytes it was given and keeps a view of them: they must outlive it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace velquin {

class RtfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RtfToken {
  enum class Kind { end, groupStart, groupEnd, controlWord, controlSymbol, hexByte, text };
  RtfToken() = default;
  explicit RtfToken(Kind k) : kind(k) {}
  Kind kind = Kind::end;
  std::string_view word;      // control word name, or the text of a text token
  bool hasParameter = false;  // control word only
  std::int32_t parameter = 0; // control word only
  char symbol = 0;            // control symbol only
  std::uint8_t byte = 0;      // hexByte only
};

class RtfTokenizer {
 public:
  explicit RtfTokenizer(std::string_view bytes) : bytes_(bytes) {}

  // The next token; Kind::end once the bytes are used up. Throws RtfError.
  RtfToken next();

 private:
  RtfToken controlWord();
  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace velquin
