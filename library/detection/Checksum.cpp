// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/Checksum.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velquin::Checksum {
namespace {

char16_t asciiUpper(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 32) : unit;
}

bool isAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
bool isAsciiUpper(char16_t unit) { return unit >= u'A' && unit <= u'Z'; }

// Whole-number values of the code points of `text` that have one (0..9 expected
// for digits; larger whole numbers such as "½" are not whole, "⑩" is 10).
std::vector<int> wholeNumberValues(std::u16string_view text) {
  std::vector<int> values;
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    // U16_NEXT joins a surrogate pair into one code point and moves i past it, so a digit outside
    // the BMP yields one value.
    U16_NEXT(text.data(), i, length, c);
    const double value = u_getNumericValue(c);
    // Code points with no numeric value, or a negative or fractional one, are skipped, which is
    // how spaces and dashes drop out of the digits.
    if (value == U_NO_NUMERIC_VALUE || value < 0 || value != static_cast<int64_t>(value)) {
      continue;
    }
    values.push_back(static_cast<int>(value));
  }
  return values;
}

// Above 9 the product loses 9, which for inputs 0..9 equals its digit sum: 7 gives 14, then 5.
int luhnDouble(int digit) {
  const int doubled = digit * 2;
  return doubled > 9 ? doubled - 9 : doubled;
}

}  // namespace

bool isValidIBAN(std::u16string_view iban) {
  if (iban.size() < 5) return false;
  for (char16_t unit : iban) {
    const char16_t upper = asciiUpper(unit);
    if (!isAsciiDigit(upper) && !isAsciiUpper(upper)) return false;
  }
  // The remainder stays below 97, so remainder * 100 + 35 is under 9735 and fits an int however
  // long the IBAN is.
  int remainder = 0;
  const std::size_t size = iban.size();
  for (std::size_t k = 0; k < size; ++k) {
    // The index (k + 4) % size starts at the fifth character and wraps around, so the first four
    // characters are read last.
    const char16_t unit = asciiUpper(iban[(k + 4) % size]);
    if (isAsciiDigit(unit)) {
      remainder = (remainder * 10 + (unit - u'0')) % 97;
    } else {
      // A letter counts as two digits, from A (65 - 55) as 10 up to Z as 35, hence the shift by
      // 100.
      remainder = (remainder * 100 + (unit - 55)) % 97;
    }
  }
  return remainder == 1;
}

std::optional<int> taxCodeOddValue(char16_t character) {
  // Digit d has the value of letter number d (0 like A, 1 like B, ...).
  static constexpr std::array<int, 26> kLetterValues{
      1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
  if (isAsciiDigit(character)) return kLetterValues[character - u'0'];
  if (isAsciiUpper(character)) return kLetterValues[character - u'A'];
  return std::nullopt;
}

std::optional<char16_t> taxCodeCheckCharacter(std::u16string_view firstFifteen) {
  if (firstFifteen.size() != 15) return std::nullopt;
  int sum = 0;
  for (std::size_t k = 0; k < 15; ++k) {
    const char16_t unit = asciiUpper(firstFifteen[k]);
    // Even k are the 1st, 3rd, ... characters; the other positions take a digit's value or a
    // letter's index counted from A = 0.
    const bool oddPosition = k % 2 == 0;
    if (oddPosition) {
      const std::optional<int> value = taxCodeOddValue(unit);
      if (!value) return std::nullopt;
      sum += *value;
    } else if (isAsciiDigit(unit)) {
      sum += unit - u'0';
    } else if (isAsciiUpper(unit)) {
      sum += unit - u'A';
    } else {
      return std::nullopt;
    }
  }
  // A sum of 27 gives 27 % 26 = 1, so 'B'.
  return static_cast<char16_t>(u'A' + sum % 26);
}

bool isValidVATNumber(std::u16string_view digits) {
  if (u_countChar32(digits.data(), static_cast<int32_t>(digits.size())) != 11) return false;
  const std::vector<int> values = wholeNumberValues(digits);
  // Fewer than eleven values means some character had no whole value, since the code point count
  // was already eleven.
  if (values.size() != 11) return false;
  int sum = 0;
  for (std::size_t k = 0; k < 10; ++k) {
    sum += (k % 2 == 0) ? values[k] : luhnDouble(values[k]);
  }
  // The check digit makes the total a multiple of 10: a sum of 37 expects 3, and a sum of 30
  // expects 0.
  const int expected = (10 - sum % 10) % 10;
  return values[10] == expected;
}

bool passesLuhn(std::u16string_view number) {
  const std::vector<int> values = wholeNumberValues(number);
  if (values.empty()) return false;
  int sum = 0;
  bool doubled = false;
  // From the rightmost value, every second one is doubled: 79927398713 sums to 70 and passes.
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sum += doubled ? luhnDouble(*it) : *it;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

}  // namespace velquin::Checksum
