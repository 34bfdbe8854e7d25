// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/DeviceIdentifierDetector.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "library/detection/IcuRegex.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

constexpr int kFewestAlphanumerics = 6;

// A label, its separators and its value are at most this many whitespace-separated
// words: three of the label, two of its qualifier in brackets, one separator, one
// value (a label with a slot number holds a digit within its first four words).
constexpr int kWordsUpToValue = 7;
// Non-space characters of the longest label, qualifier, separator and value together.
constexpr int kLongestLabelledValue = 104;

// The slot of a phone's SIM that an IMEI belongs to: "SIM 1", "sim slot 2",
// "slot SIM 1", "1 SIM".
constexpr const char16_t* kSlot =
    uR"((?:(?:sim|slot)[ \t]*){1,2}[1-9]|[1-9][ \t]*(?:sim|slot)(?:[ \t]*(?:sim|slot))?)";

bool isPatternSpace(UChar32 c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return c == 0x85 || u_isUWhiteSpace(c) || (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0;
}

UChar32 foldCase(UChar32 c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

// Whether the case-folded text at `start` begins with `word` (ASCII, lower case).
bool beginsWithFolded(std::u16string_view text, std::int64_t start, std::u16string_view word) {
  if (start + static_cast<std::int64_t>(word.size()) > static_cast<std::int64_t>(text.size())) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (foldCase(text[static_cast<std::size_t>(start) + k]) != word[k]) return false;
  }
  return true;
}

// Whether the case-folded text at `start` is `word` (ASCII, lower case) not run on
// into an ASCII letter: "SIM 1", "slot2", not "simple".
bool isWordAt(std::u16string_view text, std::int64_t start, std::u16string_view word) {
  const std::size_t end = static_cast<std::size_t>(start) + word.size();
  return beginsWithFolded(text, start, word) && (end == text.size() || !isAsciiLetter(text[end]));
}

// Whether a label can begin at `start`: the case-folded beginnings of the labels.
bool mayBeginLabel(std::u16string_view text, std::int64_t start) {
  const auto size = static_cast<std::int64_t>(text.size());
  if (start + 1 >= size) return false;
  const UChar32 first = foldCase(text[start]);
  const UChar32 raw = codePointAt(text, start + 1);
  const UChar32 second = foldCase(raw);
  switch (first) {
    case 's':
      return beginsWithFolded(text, start, u"seri") || isWordAt(text, start, u"sim") ||
             isWordAt(text, start, u"slot") || second == 'n' || second == '/' || second == '.' ||
             isPatternSpace(raw);
    case 'n':
      return ((second == 'u' || second == 0xFA) && start + 2 < size && foldCase(text[start + 2]) == 'm') ||
             second == 0xB0 || second == 0xBA || second == '.' || second == 'r' || second == 'o' || second == '/' ||
             beginsWithFolded(text, start, u"ndi") || beginsWithFolded(text, start, u"nserie") ||
             isPatternSpace(raw);
    case 'm':
      return beginsWithFolded(text, start, u"matricola") || beginsWithFolded(text, start, u"meid");
    case 'i':
      return beginsWithFolded(text, start, u"imei") || beginsWithFolded(text, start, u"iccid");
    case 'e':
      return beginsWithFolded(text, start, u"eid");
    case 'p':
      return beginsWithFolded(text, start, u"provisioning");
    case 'u':
      return beginsWithFolded(text, start, u"udid") || beginsWithFolded(text, start, u"uuid");
    case 'h':
      return beginsWithFolded(text, start, u"hardware");
    default:
      return false;
  }
}

// Whether a decimal digit occurs within the words a labelled value can span.
bool digitFollows(std::u16string_view text, std::int64_t start) {
  const auto size = static_cast<std::int64_t>(text.size());
  int words = 1;
  int visible = 0;
  bool inSpace = false;
  for (std::int64_t i = start; i < size;) {
    const UChar32 c = codePointAt(text, i);
    if (isPatternSpace(c)) {
      inSpace = true;
    } else {
      if (inSpace && ++words > kWordsUpToValue) return false;
      inSpace = false;
      if (isDecimalDigit(c)) return true;
      if (++visible > kLongestLabelledValue) return false;
    }
    i += codePointLength(text, i);
  }
  return false;
}

bool isHex(char16_t unit) {
  return isAsciiDigit(unit) || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
}

bool mayStartMac(std::u16string_view text, std::int64_t start) {
  const auto size = static_cast<std::int64_t>(text.size());
  if (start + 17 > size || (text[start + 2] != u':' && text[start + 2] != u'-')) return false;
  if (!isHex(text[start]) || !isHex(text[start + 1])) return false;
  if (start == 0) return true;
  const char16_t before = text[start - 1];
  return !isHex(before) && before != u':' && before != u'-';
}

bool isSmallLetter(char16_t unit) { return unit >= u'a' && unit <= u'z'; }

// Whether the match is no labelled value although the pattern takes it: the
// label runs on into a word ("serialization3.cpp": a small letter touches the
// label's last letter), or the label and the value both end in ":" and the
// value begins with a small letter, the prefixes of a log or changelog line
// ("serial: pl2303: fix ..."). A serial number is written apart from its label
// or in capitals and digits, so no labelled value has these shapes.
bool isLabelInWordOrLogPrefix(std::u16string_view text, std::int64_t valueStart, std::int64_t valueEnd) {
  std::int64_t labelEnd = valueStart;
  bool colon = false;
  while (labelEnd > 0 && (text[labelEnd - 1] == u' ' || text[labelEnd - 1] == u'\t' || text[labelEnd - 1] == u'\n' ||
                          text[labelEnd - 1] == u':' || text[labelEnd - 1] == u'#' || text[labelEnd - 1] == u'=')) {
    colon = colon || text[labelEnd - 1] == u':';
    --labelEnd;
  }
  if (!isSmallLetter(text[valueStart])) return false;
  if (labelEnd == valueStart) return labelEnd > 0 && isAsciiLetter(text[labelEnd - 1]);
  const auto size = static_cast<std::int64_t>(text.size());
  const bool colonAfter = valueEnd < size && text[valueEnd] == u':' &&
                          (valueEnd + 1 == size || text[valueEnd + 1] == u' ' || text[valueEnd + 1] == u'\n');
  return colon && colonAfter;
}

// Whether the value is a method called in code: "(" right after it and a word
// of letters after its last "." ("Serial1.begin(9600)"). A serial number is
// never written so.
bool isMethodCall(std::u16string_view text, std::int64_t valueStart, std::int64_t valueEnd) {
  if (valueEnd >= static_cast<std::int64_t>(text.size()) || text[valueEnd] != u'(') return false;
  const std::u16string_view value =
      text.substr(static_cast<std::size_t>(valueStart), static_cast<std::size_t>(valueEnd - valueStart));
  const std::size_t dot = value.rfind(u'.');
  if (dot == std::u16string_view::npos || dot + 1 == value.size()) return false;
  const std::u16string_view method = value.substr(dot + 1);
  return std::all_of(method.begin(), method.end(), isAsciiLetter);
}

void reportValue(RegexSearch& search, std::u16string_view text, std::vector<Detection>& detections) {
  const std::int64_t start = search.start(1);
  const std::int64_t end = search.end(1);
  if (isLabelInWordOrLogPrefix(text, start, end) || isMethodCall(text, start, end)) return;
  int alphanumerics = 0;
  bool hasNumber = false;
  for (std::int64_t i = start; i < end;) {
    const UChar32 c = codePointAt(text, i);
    if (isNumber(c)) {
      hasNumber = true;
      ++alphanumerics;
    } else if (u_isalpha(c)) {
      ++alphanumerics;
    }
    i += codePointLength(text, i);
  }
  if (alphanumerics < kFewestAlphanumerics || !hasNumber) return;
  detections.push_back(detectionAt(DetectionCategory::deviceID, text, start, end));
}

}  // namespace

const std::vector<std::u16string>& DeviceIdentifierDetector::keywords() {
  static const std::vector<std::u16string> fragments{
      uR"(seriale(?![A-Za-z0-9]))",
      uR"(serial\s*(?:number|no\.?|#)?)",
      uR"(s\s*/\s*n)",
      uR"(s\.\s*n\.?\s*:)",
      uR"(sn\s*:)",
      uR"(n\s*/\s*s\s*:)",
      uR"(numero\s+di\s+serie)",
      uR"(n(?:)" u"\u00B0|\u00BA" uR"(|\.|r\.?)?\s*(?:di\s+)?serie)",
      u"matricola",
      u"seriennummer",
      uR"(serien-?nr\.?)",
      u"num[\u00E9e]ro\\s+de\\s+s[\u00E9e]rie",
      u"n[\u00B0\u00BA]\\s*de\\s+s[\u00E9e]rie",
      u"n[\u00FAu]mero\\s+de\\s+s[\u00E9e]rie",
      u"n[\u00BAo\u00B0]\\s*de\\s+serie",
      uR"((?:sim|slot)[ \t]*[1-9][ \t]*-?[ \t]*imei)",
      uR"(imei\s?[1-9](?=[ \t]*[:#=\t\n]))",
      std::u16string(uR"(imei(?:\s*/\s*meid)?(?:[ \t]*[1-9])?[ \t]*\([ \t]*(?:)") + kSlot +
          uR"(|[1-9]|(?:sim|slot)(?:[ \t]*(?:sim|slot))?)[ \t]*\))",
      std::u16string(uR"(imei(?:\s*/\s*meid)?[ \t]*(?:)") + kSlot + uR"())",
      uR"(imei(?:\s*/\s*meid)?)",
      uR"(meid(?:\s*/\s*imei)?)",
      u"iccid",
      u"eid",
      uR"((?:provisioning\s+)?udid)",
      uR"(hardware\s+uuid)",
      u"uuid\\s+(?:dell['\u2019]\\s*)?hardware",
  };
  return fragments;
}

namespace {

// The labelled-value pattern whose label is one of `fragments`, in their order.
std::unique_ptr<const icu::RegexPattern> labelledValuePattern(const std::vector<std::u16string>& fragments) {
  std::u16string source = uR"((?<![A-Za-z0-9])(?:)";
  for (std::size_t k = 0; k < fragments.size(); ++k) {
    if (k > 0) source += u'|';
    source += fragments[k];
  }
  source += uR"()(?:[ \t]*\([A-Za-z]{1,12}(?:(?:\s*[/.]\s*|[ \t]+)[A-Za-z]{1,12})?\.?\))?)";
  source += uR"([ \t]*[:#=]?[ \t]*(?:\n[ \t]*)?)";
  source += uR"((\d[\d ]{12,38}\d|[A-Za-z0-9][A-Za-z0-9./-]{3,46}[A-Za-z0-9])(?![A-Za-z0-9]))";
  return compileRegex(source, UREGEX_CASE_INSENSITIVE);
}

// Label fragments fall into one group for each small ASCII letter they open
// with, and one for those that open otherwise (with a group, which may begin
// with any letter).
constexpr std::size_t kLetterGroups = 27;
constexpr std::size_t kOpeningOtherwise = 26;

// The group of a text position whose case-folded unit is `foldedUnit`.
std::size_t openingGroup(UChar32 foldedUnit) {
  return foldedUnit >= 'a' && foldedUnit <= 'z' ? static_cast<std::size_t>(foldedUnit - 'a') : kOpeningOtherwise;
}

// Whether the pattern fragment is alternatives at its top level ("a|b").
bool holdsTopLevelAlternatives(std::u16string_view fragment) {
  int depth = 0;
  for (std::size_t i = 0; i < fragment.size(); ++i) {
    const char16_t unit = fragment[i];
    if (unit == u'\\') {
      ++i;
    } else if (unit == u'[') {
      while (++i < fragment.size() && fragment[i] != u']') {
        if (fragment[i] == u'\\') ++i;
      }
    } else if (unit == u'(') {
      ++depth;
    } else if (unit == u')') {
      --depth;
    } else if (unit == u'|' && depth == 0) {
      return true;
    }
  }
  return false;
}

// The group of a label fragment: that of its first letter when every match of it
// begins with that small ASCII letter, the group of all other openings when not.
std::size_t fragmentGroup(std::u16string_view fragment) {
  const bool firstIsOptional = fragment.size() > 1 && (fragment[1] == u'?' || fragment[1] == u'*' || fragment[1] == u'{');
  if (fragment.empty() || fragment.front() < u'a' || fragment.front() > u'z' || firstIsOptional ||
      holdsTopLevelAlternatives(fragment)) {
    return kOpeningOtherwise;
  }
  return openingGroup(fragment.front());
}

// The labelled-value pattern for a text position whose case-folded unit falls in
// `group`: the full pattern without the label fragments that open with another
// letter, which cannot match there. It matches exactly where the full pattern
// does, without trying every label in turn.
const icu::RegexPattern& labelledValuePatternFor(std::size_t group) {
  struct Patterns {
    std::vector<std::unique_ptr<const icu::RegexPattern>> owned;
    std::array<const icu::RegexPattern*, kLetterGroups> byGroup{};
  };
  static const Patterns patterns = [] {
    Patterns built;
    const std::vector<std::u16string>& fragments = DeviceIdentifierDetector::keywords();
    const auto build = [&](std::size_t g) {
      std::vector<std::u16string> opening;
      for (const std::u16string& fragment : fragments) {
        const std::size_t fragmentOpening = fragmentGroup(fragment);
        if (fragmentOpening == g || fragmentOpening == kOpeningOtherwise) opening.push_back(fragment);
      }
      built.owned.push_back(labelledValuePattern(opening));
      return built.owned.back().get();
    };
    const icu::RegexPattern* otherwise = build(kOpeningOtherwise);
    built.byGroup.fill(otherwise);
    // A letter that opens no fragment of its own shares the pattern of the others.
    for (const std::u16string& fragment : fragments) {
      const std::size_t g = fragmentGroup(fragment);
      if (g != kOpeningOtherwise && built.byGroup[g] == otherwise) built.byGroup[g] = build(g);
    }
    return built;
  }();
  return *patterns.byGroup[group];
}

// The labelled values of `text` in `screened` mode: the pattern is tried only
// where a label can begin (after a unit that is no ASCII letter or digit, with
// one of a few letter pairs, a digit following within a few words).
void findLabelledValuesScreened(std::u16string_view text, std::vector<Detection>& detections) {
  const auto size = static_cast<std::int64_t>(text.size());
  std::array<std::optional<RegexSearch>, kLetterGroups> searches;
  std::int64_t from = 0;
  while (from < size) {
    while (from < size && !((from == 0 || !isAsciiAlphanumeric(text[from - 1])) && mayBeginLabel(text, from) &&
                            digitFollows(text, from))) {
      // No label begins inside a run of ASCII letters and digits.
      if (isAsciiAlphanumeric(text[from])) {
        while (from + 1 < size && isAsciiAlphanumeric(text[from + 1])) ++from;
      }
      ++from;
    }
    if (from >= size) break;
    const std::size_t group = openingGroup(foldCase(text[from]));
    if (!searches[group]) searches[group].emplace(labelledValuePatternFor(group), text);
    RegexSearch& search = *searches[group];
    if (!search.matchAt(from, size)) {
      if (search.failed()) break;
      ++from;
      continue;
    }
    reportValue(search, text, detections);
    from = search.end();
  }
}

}  // namespace

const icu::RegexPattern& DeviceIdentifierDetector::keywordPattern() {
  static const std::unique_ptr<const icu::RegexPattern> compiled = labelledValuePattern(keywords());
  return *compiled;
}

const icu::RegexPattern& DeviceIdentifierDetector::macPattern() {
  static const std::unique_ptr<const icu::RegexPattern> compiled = compileRegex(
      uR"((?<![0-9A-Fa-f:-])[0-9A-Fa-f]{2}([:-])(?:[0-9A-Fa-f]{2}\1){4}[0-9A-Fa-f]{2}(?![0-9A-Fa-f:-]))");
  return *compiled;
}

std::vector<Detection> DeviceIdentifierDetector::detect(std::u16string_view text) const {
  std::vector<Detection> detections;
  const auto size = static_cast<std::int64_t>(text.size());

  if (mode_ == ScanMode::plain) {
    RegexSearch keyword(keywordPattern(), text);
    std::int64_t from = 0;
    while (from <= size && keyword.find(from)) {
      reportValue(keyword, text, detections);
      from = keyword.end();
    }
  } else {
    findLabelledValuesScreened(text, detections);
  }

  RegexSearch mac(macPattern(), text);
  std::int64_t from = 0;
  while (from <= size && !mac.failed()) {
    if (mode_ == ScanMode::plain) {
      if (!mac.find(from)) break;
    } else {
      while (from < size && !mayStartMac(text, from)) ++from;
      if (from >= size) break;
      if (!mac.matchAt(from, size)) {
        ++from;
        continue;
      }
    }
    detections.push_back(detectionAt(DetectionCategory::deviceID, text, mac.start(), mac.end()));
    from = mac.end();
  }
  return detections;
}

}  // namespace velquin
