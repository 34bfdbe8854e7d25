// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/PhoneDetector.h"

#include <phonenumbers/logger.h>
#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <climits>
#include <cstdint>
#include <string>

#include <unicode/utf8.h>

#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

using i18n::phonenumbers::NullLogger;
using i18n::phonenumbers::PhoneNumberMatch;
using i18n::phonenumbers::PhoneNumberMatcher;
using i18n::phonenumbers::PhoneNumberUtil;

// Lines longer than this are cut where no candidate can cross.
constexpr std::int64_t kLongLine = 4000;
// A piece of line without such a place is cut at a space once it reaches this.
constexpr std::int64_t kLongestPiece = 16000;
constexpr int kFewestDigits = 6;
constexpr int kMostDigits = 15;

const PhoneNumberUtil& phoneNumberUtil() {
  static PhoneNumberUtil* const util = [] {
    PhoneNumberUtil* instance = PhoneNumberUtil::GetInstance();
    instance->SetLogger(new NullLogger());
    return instance;
  }();
  return *util;
}

// The matcher stops reading at a NUL, so a NUL ends a line too.
bool endsLine(char16_t unit) { return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0; }

bool isSpace(UChar32 c) { return c == ' ' || (c >= 0x80 && (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0); }

// Characters that can stand inside the number part of a candidate: decimal
// digits, plus signs, brackets, the matcher's punctuation and every space.
bool isNumberPartCharacter(UChar32 c) {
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

// An extension may follow a number after spaces, commas or tabs: such a window is
// never skipped as a date.
bool mayIntroduceExtension(UChar32 c) {
  return c == ',' || c == ';' || c == '\t' || c == '#' || c == 0xFF03 || c == '~' || c == 0xFF5E ||
         u_isalpha(c);
}

// Whether an extension label ("x", "#", "~", "int", "ext", "extn", "extension",
// "anexo", their fullwidth and Cyrillic forms) may end right before `start`,
// allowing for the separators that may follow a label. Then a date after it may
// be read as an extension of an earlier number.
bool mayEndExtensionLabel(std::u16string_view text, std::int64_t start) {
  std::int64_t i = start;
  while (i > 0) {
    const char16_t unit = text[i - 1];
    if (unit != u' ' && unit != 0x00A0 && unit != u'\t' && unit != u',' && unit != u'-' && unit != u':' &&
        unit != u'.' && unit != 0xFF0E) {
      break;
    }
    --i;
  }
  if (i == 0) return false;
  const char16_t last = text[i - 1];
  switch (asciiUpper(last)) {
    case u'X': case u'T': case u'N': case u'O': case u'#': case u'~':
      return true;
    default:
      return last == 0x0431 || last == 0x0301 || last == 0x00F3 || last == 0xFF03 || last == 0xFF5E ||
             (last >= 0xFF41 && last <= 0xFF5A) || (last >= 0xFF21 && last <= 0xFF3A);
  }
}

// Whether [start, end) of `text`, a maximal run of number-part characters, can
// hold the number part of an accepted candidate: some "+", "(" or ASCII "0"/"3"
// beginning a digit group, followed by at least six digits within the run.
bool windowMayHoldPhone(std::u16string_view text, std::int64_t start, std::int64_t end, int digits) {
  int digitsBefore = 0;
  bool afterDigit = false;
  bool possible = false;
  for (std::int64_t i = start; i < end && !possible;) {
    const UChar32 c = codePointAt(text, i);
    const bool digit = isDecimalDigit(c);
    if (digits - digitsBefore >= kFewestDigits) {
      possible = c == '+' || c == '(' || ((c == '0' || c == '3') && !afterDigit);
    }
    if (digit) ++digitsBefore;
    afterDigit = digit;
    i += codePointLength(text, i);
  }
  if (!possible) return false;
  // A window that is just a date, with no extension after it, gives only that date.
  std::int64_t coreStart = start;
  while (coreStart < end && !isDecimalDigit(codePointAt(text, coreStart)) &&
         !isLeadCharacter(codePointAt(text, coreStart))) {
    ++coreStart;
  }
  std::int64_t coreEnd = end;
  while (coreEnd > coreStart && !isDecimalDigit(codePointAt(text, coreEnd - 1)) && !U16_IS_TRAIL(text[coreEnd - 1])) {
    --coreEnd;
  }
  const bool extensionMayFollow =
      end < static_cast<std::int64_t>(text.size()) && mayIntroduceExtension(codePointAt(text, end));
  return extensionMayFollow || mayEndExtensionLabel(text, start) ||
         !PhoneDetector::isDate(text.substr(static_cast<std::size_t>(coreStart),
                                            static_cast<std::size_t>(coreEnd - coreStart)));
}

bool pieceMayHoldPhone(std::u16string_view piece) {
  const auto size = static_cast<std::int64_t>(piece.size());
  std::int64_t i = 0;
  while (i < size) {
    if (!isNumberPartCharacter(codePointAt(piece, i))) {
      ++i;
      continue;
    }
    const std::int64_t start = i;
    int digits = 0;
    while (i < size) {
      const UChar32 c = codePointAt(piece, i);
      if (!isNumberPartCharacter(c)) break;
      if (isDecimalDigit(c)) ++digits;
      i += codePointLength(piece, i);
    }
    if (digits >= kFewestDigits && windowMayHoldPhone(piece, start, i, digits)) return true;
  }
  return false;
}

bool isExtensionLabelEnd(char16_t unit) {
  return isAsciiLetter(unit) || unit == u'#' || unit == 0xFF03 || unit == u'~' || unit == 0xFF5E ||
         (unit >= 0x0400 && unit <= 0x04FF) || (unit >= 0xFF41 && unit <= 0xFF5A) || unit == 0x0301 ||
         unit == 0x00F3;
}

// A place at `i` where a long line may be cut: the first character after a ","
// or ";" and one or more spaces, or after a tab, when it is a digit, "+" or "(".
// A candidate crosses a tab only inside an extension ("x", "#", "ext" ... then
// digits), so after a tab the cut also needs no such label before it.
bool isSafeCut(std::u16string_view line, std::int64_t i) {
  const char16_t next = line[i];
  if (!(isAsciiDigit(next) || next == u'+' || next == u'(')) return false;
  if (line[i - 1] == u'\t') {
    std::int64_t j = i - 1;
    while (j > 0 && (line[j] == u'\t' || line[j] == u' ' || line[j] == 0x00A0 || line[j] == u',' ||
                     line[j] == u'-' || line[j] == u':' || line[j] == u'.' || line[j] == 0xFF0E)) {
      --j;
    }
    return !isExtensionLabelEnd(line[j]);
  }
  if (line[i - 1] != u' ') return false;
  std::int64_t j = i - 1;
  while (j > 0 && line[j] == u' ') --j;
  return line[j] == u',' || line[j] == u';';
}

// Splits a line into pieces no candidate crosses.
std::vector<std::u16string_view> piecesOf(std::u16string_view line) {
  std::vector<std::u16string_view> pieces;
  std::int64_t start = 0;
  const auto size = static_cast<std::int64_t>(line.size());
  while (size - start > kLongLine) {
    std::int64_t cut = -1;
    const std::int64_t limit = std::min(size, start + kLongestPiece);
    for (std::int64_t i = start + kLongLine; i < limit && cut < 0; ++i) {
      if (isSafeCut(line, i)) cut = i;
    }
    if (cut < 0) {
      if (limit == size) break;
      cut = limit;
      for (std::int64_t i = start + kLongLine; i < limit; ++i) {
        if (line[i] == u' ') {
          cut = i;
          break;
        }
      }
      if (U16_IS_TRAIL(line[cut]) && U16_IS_LEAD(line[cut - 1])) --cut;
    }
    pieces.push_back(line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(cut - start)));
    start = cut;
  }
  pieces.push_back(line.substr(static_cast<std::size_t>(start)));
  return pieces;
}

// `piece` as UTF-8 (a lone surrogate as U+FFFD) and, for every byte offset that
// begins a character or ends the text, the matching UTF-16 offset.
void toUtf8(std::u16string_view piece, std::string& utf8, std::vector<std::int32_t>& unitAtByte) {
  utf8.clear();
  unitAtByte.clear();
  const auto size = static_cast<std::int32_t>(piece.size());
  std::int32_t i = 0;
  while (i < size) {
    const std::int32_t unit = i;
    UChar32 c;
    U16_NEXT(piece.data(), i, size, c);
    if (U_IS_SURROGATE(c)) c = 0xFFFD;
    char bytes[4];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    utf8.append(bytes, static_cast<std::size_t>(length));
    unitAtByte.insert(unitAtByte.end(), static_cast<std::size_t>(length), unit);
  }
  unitAtByte.push_back(size);
}

void matchPiece(std::u16string_view text, std::int64_t pieceStart, std::u16string_view piece,
                std::vector<Detection>& detections) {
  std::string utf8;
  std::vector<std::int32_t> unitAtByte;
  toUtf8(piece, utf8, unitAtByte);
  PhoneNumberMatcher matcher(phoneNumberUtil(), utf8, "IT", PhoneNumberMatcher::VALID, INT_MAX);
  PhoneNumberMatch match;
  while (matcher.HasNext() && matcher.Next(&match)) {
    const int startByte = match.start();
    const int endByte = match.start() + match.length();
    if (startByte < 0 || endByte > static_cast<int>(utf8.size()) || startByte > endByte) continue;
    const std::int64_t start = pieceStart + unitAtByte[static_cast<std::size_t>(startByte)];
    const std::int64_t end = pieceStart + unitAtByte[static_cast<std::size_t>(endByte)];
    const std::u16string_view candidate =
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    if (!PhoneDetector::accepts(candidate) || PhoneDetector::isDate(candidate)) continue;
    detections.push_back(detectionAt(DetectionCategory::phone, text, start, end));
  }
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
  std::vector<std::u16string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= candidate.size(); ++i) {
    if (i == candidate.size() || candidate[i] == u'.' || candidate[i] == u'/' || candidate[i] == u'-') {
      fields.push_back(candidate.substr(start, i - start));
      start = i + 1;
    } else if (!isAsciiDigit(candidate[i])) {
      return false;
    }
  }
  if (fields.size() != 3) return false;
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

std::vector<Detection> PhoneDetector::detect(std::u16string_view text) const {
  std::vector<Detection> detections;
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t lineStart = 0;
  while (lineStart <= size) {
    std::int64_t lineEnd = lineStart;
    while (lineEnd < size && !endsLine(text[lineEnd])) ++lineEnd;
    const std::u16string_view line =
        text.substr(static_cast<std::size_t>(lineStart), static_cast<std::size_t>(lineEnd - lineStart));
    if (mode_ == ScanMode::plain) {
      if (!line.empty()) matchPiece(text, lineStart, line, detections);
    } else {
      std::int64_t pieceStart = lineStart;
      for (std::u16string_view piece : piecesOf(line)) {
        if (pieceMayHoldPhone(piece)) matchPiece(text, pieceStart, piece, detections);
        pieceStart += static_cast<std::int64_t>(piece.size());
      }
    }
    lineStart = lineEnd + 1;
  }
  return detections;
}

}  // namespace velquin
