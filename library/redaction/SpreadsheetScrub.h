// SPDX-License-Identifier: GPL-3.0-or-later
// Hunting the chosen values down in every part of a workbook package, and proving
// that none is left.
//
// scrubValues(): the values of the chosen findings, less those of findings left
// unchosen, keeping values of more than 3 extended grapheme clusters; each maps to
// the placeholder of the first chosen finding that has it.
//
// Every value is searched in four forms: as it is in NFC and in NFD, and each of those
// XML-escaped ("&" "<" ">" and the double quote; apostrophes stay), all at once by a
// multi-pattern search, leftmost-longest, repeated while a replacement leaves a new
// occurrence. Canonically equivalent spellings are therefore found when a part stores
// them consistently composed or decomposed, not when it mixes both within one value.
//
// mayHold() tells whether an XML part may hold a value: its bytes hold one of the
// forms in UTF-8, or its texts and attribute values do once character references
// are resolved. Parts it clears need no rewrite. wholeValue() gives the placeholder
// of a text that is one of the forms as a whole, and nothing for any other text.
//
// anyLeft() looks at every part, whatever its name: its decoded text in all four
// forms, and its raw bytes for each form in UTF-8, UTF-16LE and UTF-16BE. An XML part
// is also read as its parser reads it, each text and attribute value on its own, so a
// value written with character references ("&#73;T60...", "O&apos;Brien", "&#10;")
// is found too. A value split over several text nodes (rich-text runs of a drawing)
// is not. firstPartHolding() names the first such part.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"
#include "library/office/MultiPatternSearch.h"
#include "library/office/OfficePackage.h"

namespace velquin::Spreadsheet {

struct ScrubValue {
  std::u16string value;
  std::u16string placeholder;

  friend bool operator==(const ScrubValue&, const ScrubValue&) = default;
};

// Extended grapheme clusters in `text`.
std::size_t graphemeCount(const std::u16string& text);

std::vector<ScrubValue> scrubValues(const AnalyzedDocument& document, const std::vector<Finding>& chosen);

class ValueScrub {
 public:
  explicit ValueScrub(const std::vector<ScrubValue>& values);

  bool mayHold(std::string_view bytes) const;
  std::optional<std::u16string> wholeValue(std::u16string_view text) const;
  bool anyLeft(const OfficePackage& package) const { return firstPartHolding(package).has_value(); }
  std::optional<std::string> firstPartHolding(const OfficePackage& package) const;

  // Whether a well-formed UTF-8 XML part holds a value outside its markup, read as
  // SpreadsheetPartRewrite.h writes it (true when it cannot be read).
  bool contentHolds(std::string_view bytes) const;

  // `text` with every form of every value replaced by its placeholder.
  std::u16string replaceAll(std::u16string text) const;

 private:
  struct Patterns {
    std::vector<std::u16string> text;
    std::vector<std::u16string> placeholders;  // by text pattern
    std::vector<std::string> raw;  // UTF-8 of the text patterns
  };
  static Patterns patternsOf(const std::vector<ScrubValue>& values);
  explicit ValueScrub(Patterns patterns);

  std::vector<std::u16string> placeholders_;
  bool empty_ = true;
  MultiPatternSearch<char16_t> text_;
  MultiPatternSearch<char> raw_;
};

}  // namespace velquin::Spreadsheet
