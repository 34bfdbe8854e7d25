// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/FieldNames.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library/detection/ContextWords.h"
#include "library/detection/LetterShape.h"
#include "library/detection/NameData.h"
#include "library/detection/TextFolding.h"

namespace velquin {
namespace {

struct Field {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The columns that a header row names.
struct NameColumns {
  char16_t delimiter = 0;
  std::size_t givenName = 0;
  std::size_t surname = 0;
};

constexpr std::array<std::u16string_view, 9> kGivenNameHeaders = {
    u"nome", u"first name", u"firstname", u"given name", u"givenname", u"name", u"vorname", u"prenom", u"forename"};
constexpr std::array<std::u16string_view, 8> kSurnameHeaders = {
    u"cognome", u"last name", u"lastname", u"surname", u"family name", u"familyname", u"nachname", u"nom"};

// Context words that are no name unless the tables know them as one.
constexpr std::uint32_t kNoNameRoles = kOrdinary | kPlace | kCompany | kNameLabel | kGreeting | kWordTitle |
                                       kDottedTitle | kMonth | kPhoneWord | kCodeLabel | kFontStyle;

bool isBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

// Commas delimit a row only where none is followed by a blank: ", " is how
// running text lists things ("Buon Natale, Giulia Neri").
char16_t delimiterOf(std::u16string_view line) {
  for (char16_t candidate : {u'\t', u';'}) {
    if (line.find(candidate) != std::u16string_view::npos) return candidate;
  }
  if (line.find(u',') == std::u16string_view::npos || line.find(u", ") != std::u16string_view::npos) return 0;
  return u',';
}

// Whether a delimiter of `line` stands between a bracket and its closing
// bracket: the line is code passing arguments ("map<Kty,Ty,Pr,Alloc>",
// "BUILD_{CAL,LOGGER}"), not a row. Quoted text is skipped; a bracket that no
// closing one follows proves nothing ("<5;Rossi"). A delimiter marks only the
// innermost open bracket, and a closing bracket that closes marked ones above
// its match closes a delimiter too, so the cost grows in line with the line.
bool delimiterInsideBrackets(std::u16string_view line, char16_t delimiter) {
  constexpr std::u16string_view kOpening = u"([{<";
  constexpr std::u16string_view kClosing = u")]}>";
  std::vector<std::pair<char16_t, bool>> open;  // opening bracket, a delimiter seen inside it
  std::array<std::size_t, kOpening.size()> openOfKind{};
  bool quoted = false;
  for (char16_t unit : line) {
    if (unit == u'"') quoted = !quoted;
    if (quoted) continue;
    if (unit == delimiter) {
      if (!open.empty()) open.back().second = true;
    } else if (const std::size_t opening = kOpening.find(unit); opening != std::u16string_view::npos) {
      open.emplace_back(unit, false);
      ++openOfKind[opening];
    } else if (const std::size_t kind = kClosing.find(unit); kind != std::u16string_view::npos) {
      if (openOfKind[kind] == 0) continue;
      bool delimiterInside = false;
      while (true) {
        const auto [bracket, marked] = open.back();
        open.pop_back();
        --openOfKind[kOpening.find(bracket)];
        delimiterInside = delimiterInside || marked;
        if (bracket == kOpening[kind]) break;
      }
      if (delimiterInside) return true;
    }
  }
  return false;
}

// The fields of `line` (offsets into the text from `lineStart`), each without
// the blanks and quotes around it.
std::vector<Field> fieldsOf(std::u16string_view line, std::size_t lineStart, char16_t delimiter) {
  std::vector<Field> fields;
  std::size_t i = 0;
  while (i <= line.size()) {
    const auto skipBlanks = [&](std::size_t at) {
      while (at < line.size() && line[at] != delimiter && isBlank(line[at])) ++at;
      return at;
    };
    std::size_t start = skipBlanks(i);
    std::size_t end = start;
    std::size_t next = start;
    const bool quoted = start < line.size() && line[start] == u'"';
    if (quoted) {
      ++start;
      end = start;
      while (end < line.size() && !(line[end] == u'"' && (end + 1 >= line.size() || line[end + 1] != u'"'))) {
        end += line[end] == u'"' ? 2 : 1;
      }
      next = std::min(end + 1, line.size());
    }
    next = line.find(delimiter, next);
    if (next == std::u16string_view::npos) next = line.size();
    if (!quoted) end = next;
    while (end > start && isBlank(line[end - 1])) --end;
    fields.push_back({lineStart + start, lineStart + end});
    i = next + 1;
  }
  return fields;
}

std::u16string headerKey(std::u16string_view field) {
  std::u16string key = foldedKey(field);
  std::replace(key.begin(), key.end(), u'_', u' ');
  return key;
}

std::optional<NameColumns> nameColumnsOf(std::u16string_view text, const std::vector<Field>& fields,
                                         char16_t delimiter) {
  std::optional<std::size_t> given;
  std::optional<std::size_t> surname;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const std::u16string key = headerKey(text.substr(fields[index].start, fields[index].end - fields[index].start));
    if (!given && std::find(kGivenNameHeaders.begin(), kGivenNameHeaders.end(), key) != kGivenNameHeaders.end()) {
      given = index;
    } else if (!surname && std::find(kSurnameHeaders.begin(), kSurnameHeaders.end(), key) != kSurnameHeaders.end()) {
      surname = index;
    }
  }
  if (!given || !surname) return std::nullopt;
  return NameColumns{delimiter, *given, *surname};
}

// The words of a field value split at single spaces and hyphens, or nothing
// when the value has another separator or more than four words.
std::optional<std::vector<std::u16string_view>> wordsOf(std::u16string_view value) {
  std::vector<std::u16string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] != u' ' && value[i] != u'-') continue;
    if (i == start || words.size() == 4) return std::nullopt;
    words.push_back(value.substr(start, i - start));
    start = i + 1;
  }
  return words;
}

// Whether `value` is a name value (FieldNames.h); a capitalised one when `capitalised`.
bool isNameValue(std::u16string_view value, bool capitalised, const NameData& names) {
  const std::optional<std::vector<std::u16string_view>> words = wordsOf(value);
  if (!words) return false;
  for (std::size_t index = 0; index < words->size(); ++index) {
    const std::u16string_view word = (*words)[index];
    const LetterShape shape = letterShapeOf(word);
    if (!shape.onlyLettersAndApostrophes || shape.letters < 2) return false;
    const std::uint32_t roles = contextRoles(word);
    const bool particle = (roles & kParticle) != 0 && index > 0 && index + 1 < words->size();
    if (particle) continue;
    if (capitalised && !shape.firstUpper) return false;
    const bool known = names.isKnownName(word);
    if ((roles & kNoNameRoles) != 0 && !known) return false;
    if (capitalised && shape.allUpper && !known) return false;
  }
  return true;
}

// One word: a field of two given names is as often a whole name ("Jennifer
// Wilson") beside a department or a city. Two capitals are a code of a state,
// country or language ("CO", "AL"), not a given name.
bool isGivenNameValue(std::u16string_view value, const NameData& names) {
  if (value.find_first_of(u" -") != std::u16string_view::npos || !isNameValue(value, true, names)) return false;
  const LetterShape shape = letterShapeOf(value);
  return !(shape.allUpper && shape.letters < 3) && names.isGivenName(value);
}

// Whether neighbouring fields `a` and `b`, one a given name, read as a given
// name and a surname: not one value twice ("MART","MART" of a standard and a
// summer time), and not two words of two letters each, as parameter lists
// name things ("Ss,Se,Ah,Al").
bool arePersonNameFields(std::u16string_view a, std::u16string_view b) {
  return a != b && (letterShapeOf(a).letters > 2 || letterShapeOf(b).letters > 2);
}

}  // namespace

std::vector<Utf16Range> namesInFields(std::u16string_view text) {
  const NameData& names = NameData::shared();
  std::vector<Utf16Range> found;
  const auto report = [&](const Field& field) {
    found.push_back({static_cast<std::int64_t>(field.start), static_cast<std::int64_t>(field.end)});
  };
  std::optional<NameColumns> header;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find(u'\n', lineStart);
    if (lineEnd == std::u16string_view::npos) lineEnd = text.size();
    std::u16string_view line = text.substr(lineStart, lineEnd - lineStart);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    const char16_t delimiter = delimiterOf(line);
    if (line.find_first_not_of(u" \t") == std::u16string_view::npos) {
      header.reset();
    } else if (delimiter != 0 && !delimiterInsideBrackets(line, delimiter) &&
               line.find(u":=") == std::u16string_view::npos) {
      const std::vector<Field> fields = fieldsOf(line, lineStart, delimiter);
      const auto valueOf = [&](std::size_t index) {
        return text.substr(fields[index].start, fields[index].end - fields[index].start);
      };
      if (std::optional<NameColumns> columns = nameColumnsOf(text, fields, delimiter)) {
        header = columns;
      } else {
        if (header && header->delimiter == delimiter) {
          for (std::size_t column : {header->givenName, header->surname}) {
            if (column < fields.size() && isNameValue(valueOf(column), false, names)) report(fields[column]);
          }
        }
        for (std::size_t index = 0; index + 1 < fields.size(); ++index) {
          const bool givenFirst = isGivenNameValue(valueOf(index), names);
          const bool givenSecond = !givenFirst && isGivenNameValue(valueOf(index + 1), names);
          const bool neighbourIsName = (givenFirst && isNameValue(valueOf(index + 1), true, names)) ||
                                       (givenSecond && isNameValue(valueOf(index), true, names));
          if (neighbourIsName && arePersonNameFields(valueOf(index), valueOf(index + 1))) {
            report(fields[index]);
            report(fields[index + 1]);
          }
        }
      }
    }
    lineStart = lineEnd + 1;
  }
  std::sort(found.begin(), found.end(), [](const Utf16Range& a, const Utf16Range& b) {
    return a.lowerBound != b.lowerBound ? a.lowerBound < b.lowerBound : a.upperBound < b.upperBound;
  });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace velquin
