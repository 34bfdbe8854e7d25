// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/PhoneMatcher.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <climits>

#include "library/detection/PhoneNumberValidity.h"

namespace velquin {

using i18n::phonenumbers::PhoneNumberMatch;
using i18n::phonenumbers::PhoneNumberMatcher;

// Fills unitAtByte with one entry per UTF-8 byte, each holding the UTF-16 offset of the character
// that byte belongs to, and then one last entry equal to the piece's length, so a match end equal
// to utf8.size() also maps back. For "é1" the bytes are C3 A9 31 and unitAtByte is {0, 0, 1, 2}.
void toUtf8(std::u16string_view piece, std::string& utf8, std::vector<std::int32_t>& unitAtByte) {
  utf8.clear();
  unitAtByte.clear();
  const auto size = static_cast<std::int32_t>(piece.size());
  std::int32_t i = 0;
  while (i < size) {
    const std::int32_t unit = i;
    UChar32 c;
    U16_NEXT(piece.data(), i, size, c);
    // U16_NEXT returns an unpaired surrogate as itself, and UTF-8 cannot encode one. It becomes
    // U+FFFD, three bytes that all map back to the surrogate's unit.
    if (U_IS_SURROGATE(c)) c = 0xFFFD;
    char bytes[4];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    utf8.append(bytes, static_cast<std::size_t>(length));
    unitAtByte.insert(unitAtByte.end(), static_cast<std::size_t>(length), unit);
  }
  unitAtByte.push_back(size);
}

std::vector<ByteRange> runMatcher(const std::string& utf8, const char* region) {
  std::vector<ByteRange> matches;
  // INT_MAX as the matcher's tries limit means no candidate is lost to a cap on attempts.
  PhoneNumberMatcher matcher(phoneNumberUtil(), utf8, region, PhoneNumberMatcher::VALID, INT_MAX);
  PhoneNumberMatch match;
  while (matcher.HasNext() && matcher.Next(&match)) {
    const int startByte = match.start();
    const int endByte = match.start() + match.length();
    // Reversed ranges, or ranges outside the UTF-8, are dropped. Callers can then index unitAtByte
    // with both ends of every kept range.
    if (startByte < 0 || endByte > static_cast<int>(utf8.size()) || startByte > endByte) continue;
    matches.push_back({startByte, endByte});
  }
  return matches;
}

}  // namespace velquin
