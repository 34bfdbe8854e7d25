// SPDX-License-Identifier: GPL-3.0-or-later
// Values found in every spelling a link gives them, in any text.
//
// A link carries a value in other spellings than the text that shows it, and those
// spellings travel on into the cells, shared strings, display texts and paragraphs
// that hold a link's text: "anna.berg@example.com" as "anna.berg%40example.com",
// "Anna Berg" as "Anna+Berg", "Anna%20Berg" or "AnnaBerg", "DE89 3704 0044 0532 0130
// 00" as "DE89%203704..." or "DE89370400440532013000". A text holds a value where,
// read percent-decoded (linkText(), VisibleText.h: the hex in either case), with white
// space and "+" (a space in a query string, or a phone number's prefix) left out and
// letters compared by their simple case folding, the value's characters stand in a
// row, its own white space and "+" left out too, and no letter runs on past a
// letter at either end of it ("Luca" is not the start of "Lucas"; digits and signs
// may touch it: "?q=AnnaBerg", "0039 333 1234567"). The value as it is is one of its
// spellings. Values with fewer than kShortestSpelledValue characters besides white
// space and "+" are not searched: in a URL they would match pieces of other words.
//
// ranges() gives the ranges of a text that hold a value, leftmost-longest and not
// overlapping, each with the placeholder of its value; replaced() the text with each
// of them replaced by the placeholder (percent-encoded when asked, as a link target
// needs; the escapes and the other characters around it kept), or nothing when no
// value stands in it. mayHold() reads UTF-8 bytes with every "%XX" escape as the byte
// it encodes, and never says no where a text of those bytes, XML character
// references aside, holds a value. Every search is one pass over the text, however
// many values there are (MultiPatternSearch.h). Built once, then only read.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/office/MultiPatternSearch.h"

namespace velquin {

class ValueSpellings {
 public:
  static constexpr std::size_t kShortestSpelledValue = 4;

  struct Range {
    qsizetype start = 0;
    qsizetype length = 0;
    QString placeholder;
  };

  // The values, each with the placeholder at its index.
  ValueSpellings(const std::vector<std::u16string>& values, const std::vector<std::u16string>& placeholders);

  // Whether a value is long enough to be searched.
  static bool searches(std::u16string_view value);

  bool empty() const { return placeholderOf_.empty(); }
  std::vector<Range> ranges(const QString& text) const;
  std::optional<QString> replaced(const QString& text, bool percentEncoded = false) const;
  bool mayHold(std::string_view utf8) const;

 private:
  struct Patterns {
    std::vector<std::string> letters;  // UTF-8
    std::vector<std::uint32_t> placeholderOf;
    std::vector<QString> placeholders;  // each once
  };
  static Patterns patternsOf(const std::vector<std::u16string>& values, const std::vector<std::u16string>& placeholders);
  explicit ValueSpellings(Patterns patterns);

  std::vector<std::uint32_t> placeholderOf_;  // by pattern, into placeholders_
  std::vector<QString> placeholders_;
  MultiPatternSearch<char> letters_;
};

}  // namespace velquin
