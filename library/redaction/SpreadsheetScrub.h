// SPDX-License-Identifier: GPL-3.0-or-later
// The chosen values of a workbook copy: finding them in a text, and proving that no
// part of the copy still holds one outside its markup.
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
// Each form is also searched in every spelling a link gives it (ValueSpellings.h:
// percent-encoded, "+" or "%20" for its spaces, its spaces left out), by replaceAll()
// after the forms themselves, and by every search below.
//
// mayHold() tells whether an XML part may hold a value: its bytes hold one of the
// forms in UTF-8, or its texts and attribute values do once character references
// are resolved. Parts it clears need no rewrite. wholeValue() gives the placeholder
// of a text that is one of the forms as a whole, and nothing for any other text.
//
// anyLeft() looks at every part. A well-formed XML part in clean UTF-8 is read as
// its parser reads it (character references such as "&#73;T60...", "O&apos;Brien"
// resolved), the way SpreadsheetPartRewrite.h writes it (contentHolds()): its texts,
// its attribute values except those that only name markup (namespace declarations,
// relationship ids and types, content types, part names, markup-compatibility lists,
// extension URIs, relationship targets inside the package), and its comments and
// processing instructions; of a formula only its string literals; a number, and a
// cell's value unless the cell holds a string, only as a whole. A value that is a
// word of the markup (an element or attribute name, a relationship type) is
// therefore no leak. Any other part is searched in its decoded text in all four
// forms, and in its raw bytes for each form in UTF-8, UTF-16LE and UTF-16BE. A value
// split over several text nodes (rich-text runs of a drawing) is not found.
// firstPartHolding() names the first part that holds one; partHolds() judges one part.
//
// With a stop (StopCheck.h), scrubValues() and the constructor ask it every
// kStopInterval values, and the searches of parts before each part and as they
// stream it; a true answer ends them with WorkStopped.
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
#include "library/office/ValueSpellings.h"
#include "library/detection/StopCheck.h"

namespace velquin::Spreadsheet {

struct ScrubValue {
  std::u16string value;
  std::u16string placeholder;

  friend bool operator==(const ScrubValue&, const ScrubValue&) = default;
};

// Whether an attribute only names or points to markup: namespace declarations,
// relationship ids and types, content types, part names, markup-compatibility lists,
// extension URIs. A relationship's "Target" is judged by its "TargetMode".
bool isMarkupAttribute(std::string_view qualifiedName, std::string_view namespaceUri);

// Extended grapheme clusters in `text`.
std::size_t graphemeCount(const std::u16string& text);

std::vector<ScrubValue> scrubValues(const AnalyzedDocument& document, const std::vector<Finding>& chosen,
                                    const StopCheck& stop = {});

class ValueScrub {
 public:
  explicit ValueScrub(const std::vector<ScrubValue>& values, const StopCheck& stop = {});

  bool mayHold(std::string_view bytes, const StopCheck& stop = {}) const;
  std::optional<std::u16string> wholeValue(std::u16string_view text) const;
  bool anyLeft(const OfficePackage& package, const StopCheck& stop = {}) const {
    return firstPartHolding(package, stop).has_value();
  }
  std::optional<std::string> firstPartHolding(const OfficePackage& package, const StopCheck& stop = {}) const;
  // Whether the part of this name and these bytes holds a value, as anyLeft() reads it.
  bool partHolds(const std::string& name, std::string_view bytes, const StopCheck& stop = {}) const;

  // Whether a well-formed UTF-8 XML part holds a value outside its markup, read as
  // SpreadsheetPartRewrite.h writes it (true when it cannot be read).
  bool contentHolds(std::string_view bytes, const StopCheck& stop = {}) const;

  // `text` with every form of every value replaced by its placeholder.
  std::u16string replaceAll(std::u16string text) const;

 private:
  struct Patterns {
    std::vector<std::u16string> text;
    std::vector<std::u16string> placeholders;  // by text pattern
    std::vector<std::string> raw;  // UTF-8 of the text patterns too short to be spelled
  };
  static Patterns patternsOf(const std::vector<ScrubValue>& values, const StopCheck& stop);
  explicit ValueScrub(Patterns patterns);
  // Whether UTF-8 text holds a form of a value, or a value in a link spelling.
  bool utf8Holds(std::string_view text) const;

  ValueSpellings spellings_;  // first: made before the patterns move into the others
  std::vector<std::u16string> placeholders_;
  bool empty_ = true;
  MultiPatternSearch<char16_t> text_;
  bool rawEmpty_ = true;
  MultiPatternSearch<char> raw_;
};

}  // namespace velquin::Spreadsheet
