// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/PhoneDetector.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/detection/DigitGroupWindow.h"
#include "library/detection/PhoneExtensionLabels.h"
#include "library/detection/PhoneLinePieces.h"
#include "library/detection/PhoneLookAlike.h"
#include "library/detection/PhoneMatcher.h"
#include "library/detection/PhoneNumberValidity.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

constexpr int kFewestDigits = 6;
constexpr int kFewestMobileDigits = 8;
constexpr int kFewestDigitsBeginningWithOne = 9;
constexpr int kDigitsBeginningWithFive = 10;
constexpr int kMostDigits = 15;

// The matcher stops reading at a NUL, so a NUL ends a line too.
constexpr bool endsLine(char16_t unit) { return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0; }

bool isSpace(UChar32 c) { return c == ' ' || (c >= 0x80 && (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0); }

// Characters that can stand inside the number part of a candidate: decimal
// digits, plus signs, brackets, the matcher's punctuation and every space.
constexpr std::array<bool, 128> kAsciiNumberPart = [] {
  std::array<bool, 128> table{};
  for (char c : std::string_view("0123456789 +()[]-xX./~")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool isNumberPartCharacter(UChar32 c) {
  if (c < 0x80) return kAsciiNumberPart[static_cast<std::size_t>(c)];
  if (isDecimalDigit(c) || isSpace(c)) return true;
  switch (c) {
    case '+': case 0xFF0B: case '(': case ')': case '[': case ']': case '-': case 'x': case 'X':
    case '.': case '/': case '~': case 0x00AD: case 0x200B: case 0x2060: case 0x2212: case 0x30FC:
    case 0xFF08: case 0xFF09: case 0xFF3B: case 0xFF3D: case 0x2053: case 0x223C: case 0xFF5E:
      return true;
    default:
      return (c >= 0x2010 && c <= 0x2015) || (c >= 0xFF0D && c <= 0xFF0F);
  }
}

bool isLeadCharacter(UChar32 c) {
  return c == '+' || c == 0xFF0B || c == '(' || c == '[' || c == 0xFF08 || c == 0xFF3B;
}


bool isInWindowLabel(UChar32 c) { return c == 'x' || c == 'X' || c == 0xFF58 || c == 0xFF38 || c == '~' || c == 0xFF5E; }

// The fewest digits an accepted candidate needs when its first digit is `first`
// (an ASCII digit, or another decimal digit as -1). Without "+" the matcher reads
// a number as Italian (country code 39, shared by Italy and the Vatican, with no
// national prefix): fixed lines begin with 0 and have at least 6 digits, mobiles
// begin with 3 and have at least 9 (8 when "39" is read as the country code
// before a 6-digit fixed line); numbers beginning with 1 have at least 9 digits,
// with 5 exactly 10, with 8 at least 6, and none begins with 2, 4, 6, 7 or 9.
int digitsNeededAfterBracket(int first) {
  switch (first) {
    case 0: case 8: case -1:
      return kFewestDigits;
    case 1:
      return kFewestDigitsBeginningWithOne;
    case 5:
      return kDigitsBeginningWithFive;
    case 3:
      return kFewestMobileDigits;
    default:
      return INT_MAX;
  }
}

// Whether `run` is ASCII digits only.
bool isAsciiDigitRun(std::u16string_view run) {
  return std::all_of(run.begin(), run.end(), [](char16_t unit) { return isAsciiDigit(unit); });
}

// Whether every group of digits in `window` is one digit and it holds no "+":
// every candidate in it opens with a lone digit, which no number does (see
// NumberLookAlike), so a long line of "0 0 0 ..." costs one pass.
bool holdsOnlyLoneDigits(std::u16string_view window) {
  bool afterDigit = false;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(window.size());) {
    const UChar32 c = codePointAt(window, i);
    if (c == '+' || c == 0xFF0B) return false;
    const bool digit = isDecimalDigit(c);
    if (digit && afterDigit) return false;
    afterDigit = digit;
    i += codePointLength(window, i);
  }
  return true;
}

enum class WindowVerdict {
  // No accepted candidate can come from the window.
  nothing,
  // Candidates from the window lie inside it and depend on one character before
  // it and three after it only.
  alone,
  // An extension label lies wholly inside the window: the matcher may split its
  // digits anywhere (an extension takes a few digits and the rest begins a new
  // candidate), but its candidates still lie inside it and depend on one
  // character before it and three after it only.
  labelInside,
  // An extension label touches the window from outside or crosses its edge: the
  // matcher may join the window to text outside it.
  withItsPiece,
};

// The verdict on a window holding an "x", "~" or their fullwidth forms, which
// the matcher may read as an extension label, when no label touches it from
// outside. A label that begins or ends the window may continue outside it ("x"
// then "t", "e" then "xt"); one inside it cannot reach past its edges.
WindowVerdict labelVerdict(std::u16string_view text, std::int64_t start, std::int64_t end) {
  const UChar32 first = codePointAt(text, start);
  std::int64_t lastStart = end - 1;
  if (lastStart > start && U16_IS_TRAIL(text[lastStart]) && U16_IS_LEAD(text[lastStart - 1])) --lastStart;
  const UChar32 last = codePointAt(text, lastStart);
  return isInWindowLabel(first) || isInWindowLabel(last) ? WindowVerdict::withItsPiece : WindowVerdict::labelInside;
}

// What the matcher can find in [start, end) of `text`, a maximal run of
// number-part characters with `digits` decimal digits, at least six.
//
// Bare digits right after a Latin letter give nothing: the matcher's only
// candidate there is the whole run, which it rejects for the letter before it
// and cannot split (it splits only at spaces, dashes, dots, slashes and brackets).
//
// Without an extension label a candidate begins at a "+", a "(" or the first
// digit of a group, is accepted only when it begins with "+", "(", 0 or 3, and
// needs enough digits after that; and a window that is just a date gives only
// that date, which is not reported.
WindowVerdict judgeWindow(std::u16string_view text, std::int64_t start, std::int64_t end, int digits) {
  if (mayFollowExtensionLabel(text, start) || mayPrecedeExtension(text, end)) return WindowVerdict::withItsPiece;
  if (holdsOnlyLoneDigits(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)))) {
    return WindowVerdict::nothing;
  }
  if (start > 0 && isAsciiLetter(text[start - 1]) &&
      isAsciiDigitRun(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)))) {
    return WindowVerdict::nothing;
  }
  int digitsBefore = 0;
  bool afterDigit = false;
  bool possible = false;
  // Set at a "(": the fewest digits needed, decided by the next digit or "+".
  bool afterBracket = false;
  int digitsAtBracket = 0;
  for (std::int64_t i = start; i < end;) {
    const UChar32 c = codePointAt(text, i);
    if (isInWindowLabel(c)) return labelVerdict(text, start, end);
    const bool digit = isDecimalDigit(c);
    const int remaining = digits - digitsBefore;
    if (afterBracket && (digit || c == '+')) {
      const int needed = c == '+' ? kFewestDigits : digitsNeededAfterBracket(c < 0x80 ? c - '0' : -1);
      possible = possible || digitsAtBracket >= needed;
      afterBracket = false;
    }
    if (c == '+') possible = possible || remaining >= kFewestDigits;
    if (c == '(') {
      afterBracket = true;
      digitsAtBracket = remaining;
    }
    if (!afterDigit && c == '0') possible = possible || remaining >= kFewestDigits;
    if (!afterDigit && c == '3') possible = possible || remaining >= kFewestMobileDigits;
    if (digit) ++digitsBefore;
    afterDigit = digit;
    i += codePointLength(text, i);
  }
  if (!possible) return WindowVerdict::nothing;
  std::int64_t coreStart = start;
  while (coreStart < end && !isDecimalDigitAt(text, coreStart) &&
         !isLeadCharacter(codePointAt(text, coreStart))) {
    ++coreStart;
  }
  std::int64_t coreEnd = end;
  while (coreEnd > coreStart && !isDecimalDigitAt(text, coreEnd - 1) && !U16_IS_TRAIL(text[coreEnd - 1])) {
    --coreEnd;
  }
  const bool date = PhoneDetector::isDate(
      text.substr(static_cast<std::size_t>(coreStart), static_cast<std::size_t>(coreEnd - coreStart)));
  return date ? WindowVerdict::nothing : WindowVerdict::alone;
}

struct Stretch {
  std::int64_t start;
  std::int64_t end;
  // The stretch is a candidate the matcher would report, found without it.
  bool decided = false;
};

// ASCII punctuation that no candidate, extension label or separator holds and
// that the matcher's checks before and after a candidate treat like the edge of
// the text (neither a Latin letter nor "%" nor a currency sign).
bool isHardBoundary(char16_t unit) {
  switch (unit) {
    case u'_': case u'@': case u'!': case u'?': case u'"': case u'*': case u'&': case u'<': case u'>':
    case u'|': case u'\\': case u'^': case u'`': case u'{': case u'}': case u'\'':
      return true;
    default:
      return false;
  }
}

// Whether the "x" at `i` is the letter of a word and cannot be an extension
// label or part of one: it follows a Latin letter other than "e", or an "e"
// that itself follows a Latin letter and is not the "e" of "anexo". Labels
// holding an "x" ("x", "xt", "ext", "extension", "anexo") begin right after a
// number and its spaces, tabs or commas.
bool isLetterOfAWord(std::u16string_view piece, std::int64_t i) {
  const auto lower = [&](std::int64_t at) { return static_cast<char16_t>(piece[at] | 0x20); };
  if (i == 0 || !isAsciiLetter(piece[i - 1])) return false;
  if (lower(i - 1) != u'e') return true;
  if (i < 2 || !isAsciiLetter(piece[i - 2])) return false;
  return !(lower(i - 2) == u'n' && i >= 3 && lower(i - 3) == u'a');
}

// The stretches of `piece` to give the matcher, in order, overlaps merged: each
// window that may hold an accepted candidate with one unit before it and three
// after it (what the matcher looks at around a candidate), or, when an
// extension label touches the window, everything out to the nearest hard
// boundaries on both sides.
void findStretchesToSearch(std::u16string_view piece, std::vector<Stretch>& stretches) {
  stretches.clear();
  const auto size = static_cast<std::int64_t>(piece.size());
  std::int64_t i = 0;
  while (i < size) {
    const char16_t unit = piece[i];
    if (unit < 0x80 ? !kAsciiNumberPart[unit] : !isNumberPartCharacter(codePointAt(piece, i))) {
      ++i;
      continue;
    }
    if ((unit == u'x' || unit == u'X') && isLetterOfAWord(piece, i)) {
      ++i;
      continue;
    }
    const std::int64_t start = i;
    int digits = 0;
    while (i < size) {
      const char16_t next = piece[i];
      if (next < 0x80) {
        if (!kAsciiNumberPart[next]) break;
        if (isAsciiDigit(next)) ++digits;
        ++i;
        continue;
      }
      const UChar32 c = codePointAt(piece, i);
      if (!isNumberPartCharacter(c)) break;
      if (isDecimalDigit(c)) ++digits;
      i += codePointLength(piece, i);
    }
    if (digits < kFewestDigits) continue;
    const WindowVerdict verdict = judgeWindow(piece, start, i, digits);
    if (verdict == WindowVerdict::nothing) continue;
    // A window some earlier stretch already holds (beyond the three units of
    // context after its own window) is searched with it.
    const bool heldByEarlier = !stretches.empty() && !stretches.back().decided && stretches.back().end > start + 3;
    if (verdict == WindowVerdict::alone && !heldByEarlier) {
      const DigitGroupDecision decision = decideDigitGroupWindow(piece, start, i);
      if (decision.kind == DigitGroupDecision::nothing) continue;
      if (decision.kind == DigitGroupDecision::whole) {
        stretches.push_back({decision.start, decision.end, true});
        continue;
      }
    }
    const std::int64_t searched = stretches.empty() ? 0 : stretches.back().end;
    std::int64_t from;
    std::int64_t to;
    if (verdict == WindowVerdict::withItsPiece) {
      // Out to the nearest characters that no candidate, label or separator can
      // hold, and that the matcher's checks around a candidate treat like an end.
      from = start;
      while (from > searched && !isHardBoundary(piece[from - 1])) --from;
      to = std::max(i, searched);
      while (to < size && !isHardBoundary(piece[to])) ++to;
    } else {
      from = std::max<std::int64_t>(0, start - 1);
      if (from > 0 && U16_IS_TRAIL(piece[from]) && U16_IS_LEAD(piece[from - 1])) --from;
      to = std::min(size, i + 3);
      if (to < size && U16_IS_TRAIL(piece[to]) && U16_IS_LEAD(piece[to - 1])) ++to;
    }
    if (!stretches.empty() && !stretches.back().decided && from <= stretches.back().end) {
      stretches.back().end = std::max(stretches.back().end, to);
    } else {
      stretches.push_back({from, to});
    }
  }
}

// What the scan for line ends learns from an ASCII unit: it ends a line, it is a
// digit (1, so that it adds to a count of units that may belong to a digit, as
// every unit outside ASCII may), or neither (0).
constexpr std::uint8_t kEndsLine = 2;
constexpr std::array<std::uint8_t, 128> kAsciiLineScan = [] {
  std::array<std::uint8_t, 128> table{};
  for (char16_t unit = 0; unit < 128; ++unit) {
    if (endsLine(unit)) {
      table[unit] = kEndsLine;
    } else if (unit >= u'0' && unit <= u'9') {
      table[unit] = 1;
    }
  }
  return table;
}();



// Reports a candidate of the matcher at [start, end) of `text` when it passes
// the digit-count, leading-character, date and look-alike tests.
void reportCandidate(std::u16string_view text, std::int64_t start, std::int64_t end,
                     std::vector<Detection>& detections) {
  const std::u16string_view candidate =
      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  if (!PhoneDetector::accepts(candidate) || PhoneDetector::isDate(candidate)) return;
  if (isPhoneLookAlike(text, start, end) && !isValidInternationalNumber(candidate)) return;
  detections.push_back(detectionAt(DetectionCategory::phone, text, start, end));
}

// The matcher's answers for the stretches already searched in one text, by the
// stretch's UTF-8, so that a line repeated through a document (a letterhead, a
// page footer) is searched once. Only short stretches are kept, up to a bound.
class MatchMemo {
 public:
  const std::vector<ByteRange>* find(const std::string& utf8) const {
    const auto found = answers_.find(utf8);
    return found == answers_.end() ? nullptr : &found->second;
  }

  void remember(const std::string& utf8, const std::vector<ByteRange>& matches) {
    if (utf8.size() > kLongestKept || answers_.size() >= kMostKept) return;
    answers_.emplace(utf8, matches);
  }

 private:
  static constexpr std::size_t kLongestKept = 256;
  static constexpr std::size_t kMostKept = 4096;
  std::unordered_map<std::string, std::vector<ByteRange>> answers_;
};

// Reports what the matcher finds in `piece`, which begins at `pieceStart` of
// `text`; `memo` (may be null) holds answers for stretches seen before.
void matchPiece(std::u16string_view text, std::int64_t pieceStart, std::u16string_view piece, MatchMemo* memo,
                std::vector<Detection>& detections) {
  std::string utf8;
  std::vector<std::int32_t> unitAtByte;
  toUtf8(piece, utf8, unitAtByte);
  const std::vector<ByteRange>* remembered = memo != nullptr ? memo->find(utf8) : nullptr;
  std::vector<ByteRange> found;
  if (remembered == nullptr) {
    found = runMatcher(utf8, "IT");
    if (memo != nullptr) memo->remember(utf8, found);
    remembered = &found;
  }
  for (const ByteRange& match : *remembered) {
    reportCandidate(text, pieceStart + unitAtByte[static_cast<std::size_t>(match.start)],
                    pieceStart + unitAtByte[static_cast<std::size_t>(match.end)], detections);
  }
}

// Whether a detection of `sorted` (in text order, none inside another) overlaps
// [start, end).
bool overlapsAny(const std::vector<Detection>& sorted, std::int64_t start, std::int64_t end) {
  const auto after = std::lower_bound(sorted.begin(), sorted.end(), end, [](const Detection& d, std::int64_t at) {
    return d.utf16Range.lowerBound < at;
  });
  return after != sorted.begin() && std::prev(after)->utf16Range.upperBound > start;
}

bool comesFirst(const Detection& a, const Detection& b) {
  return a.utf16Range.lowerBound < b.utf16Range.lowerBound;
}

int asciiNumber(std::u16string_view digits) {
  int value = 0;
  for (char16_t unit : digits) value = value * 10 + (unit - u'0');
  return value;
}

}  // namespace

bool PhoneDetector::accepts(std::u16string_view candidate) {
  if (candidate.empty()) return false;
  int digits = 0;
  UChar32 firstDigit = -1;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(candidate.size());) {
    const UChar32 c = codePointAt(candidate, i);
    if (isNumber(c)) {
      if (firstDigit < 0) firstDigit = c;
      ++digits;
    }
    i += codePointLength(candidate, i);
  }
  if (digits < kFewestDigits || digits > kMostDigits) return false;
  return firstDigit == '0' || firstDigit == '3' || candidate.front() == u'+' || candidate.front() == u'(';
}

bool PhoneDetector::isDate(std::u16string_view candidate) {
  // d{1,2} sep d{1,2} sep (d{2}|d{4}), one separator kind among ". / -".
  std::array<std::u16string_view, 3> fields;
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= candidate.size(); ++i) {
    if (i == candidate.size() || candidate[i] == u'.' || candidate[i] == u'/' || candidate[i] == u'-') {
      if (count == fields.size()) return false;
      fields[count++] = candidate.substr(start, i - start);
      start = i + 1;
    } else if (!isAsciiDigit(candidate[i])) {
      return false;
    }
  }
  if (count != fields.size()) return false;
  const std::size_t dayLength = fields[0].size();
  const std::size_t monthLength = fields[1].size();
  const std::size_t yearLength = fields[2].size();
  if (dayLength < 1 || dayLength > 2 || monthLength < 1 || monthLength > 2 ||
      (yearLength != 2 && yearLength != 4)) {
    return false;
  }
  const int day = asciiNumber(fields[0]);
  const int month = asciiNumber(fields[1]);
  return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

std::vector<Detection> PhoneDetector::detect(std::u16string_view text, const StopCheck& stop) const {
  StopCounter steps(stop);
  std::vector<Detection> detections;
  std::vector<std::u16string_view> pieces;
  std::vector<Stretch> stretches;
  MatchMemo memo;
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t lineStart = 0;
  while (lineStart <= size) {
    steps.step();
    std::int64_t lineEnd = lineStart;
    // A line with fewer possible digits than a candidate needs holds no window.
    int possibleDigits = 0;
    for (; lineEnd < size; ++lineEnd) {
      const char16_t unit = text[lineEnd];
      if (unit < 0x80) {
        const std::uint8_t kind = kAsciiLineScan[unit];
        if (kind == kEndsLine) break;
        possibleDigits += kind;
      } else {
        if (endsLine(unit)) break;
        ++possibleDigits;
      }
    }
    const std::u16string_view line =
        text.substr(static_cast<std::size_t>(lineStart), static_cast<std::size_t>(lineEnd - lineStart));
    if (mode_ == ScanMode::plain) {
      if (!line.empty()) matchPiece(text, lineStart, line, nullptr, detections);
    } else if (possibleDigits >= kFewestDigits) {
      std::int64_t pieceStart = lineStart;
      cutIntoPieces(line, pieces);
      for (std::u16string_view piece : pieces) {
        findStretchesToSearch(piece, stretches);
        for (const Stretch& stretch : stretches) {
          if (stretch.decided) {
            reportCandidate(text, pieceStart + stretch.start, pieceStart + stretch.end, detections);
            continue;
          }
          steps.step();
          matchPiece(text, pieceStart + stretch.start,
                     piece.substr(static_cast<std::size_t>(stretch.start),
                                  static_cast<std::size_t>(stretch.end - stretch.start)),
                     &memo, detections);
        }
        pieceStart += static_cast<std::int64_t>(piece.size());
      }
    }
    lineStart = lineEnd + 1;
  }
  std::vector<Detection> others;
  std::vector<Detection> passed;
  for (const Utf16Range& candidate : otherRegionCandidates(text, detections, regions_, steps)) {
    if (overlapsAny(detections, candidate.lowerBound, candidate.upperBound) ||
        overlapsAny(others, candidate.lowerBound, candidate.upperBound)) {
      continue;
    }
    passed.clear();
    reportCandidate(text, candidate.lowerBound, candidate.upperBound, passed);
    for (Detection& detection : passed) {
      others.insert(std::upper_bound(others.begin(), others.end(), detection, comesFirst), std::move(detection));
    }
  }
  if (others.empty()) return detections;
  std::vector<Detection> merged;
  merged.reserve(detections.size() + others.size());
  std::merge(std::make_move_iterator(detections.begin()), std::make_move_iterator(detections.end()),
             std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()),
             std::back_inserter(merged), comesFirst);
  return merged;
}

}  // namespace velquin
