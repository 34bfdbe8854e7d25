// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/PhoneNumberValidity.h"

#include <phonenumbers/logger.h>
#include <phonenumbers/phonenumber.pb.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace velquin {
namespace {

using i18n::phonenumbers::NullLogger;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr int kItalianCountryCode = 39;
// The library's bounds on a national significant number.
constexpr std::size_t kShortestNationalNumber = 2;
constexpr std::size_t kLongestNationalNumber = 17;

// Digits, one "." and digits.
bool isWrittenAsDecimal(std::u16string_view candidate) {
  // Only the first "." is taken as the split. A second dot lands in the right side and fails the
  // digit test, so "1.2.3" is false.
  const std::size_t dot = candidate.find(u'.');
  // A dot at either end leaves an empty side, so ".5" and "5." are not decimals.
  if (dot == std::u16string_view::npos || dot == 0 || dot + 1 == candidate.size()) return false;
  const auto digits = [](std::u16string_view part) {
    return std::all_of(part.begin(), part.end(), [](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
  };
  return digits(candidate.substr(0, dot)) && digits(candidate.substr(dot + 1));
}

}  // namespace

const PhoneNumberUtil& phoneNumberUtil() {
  // The library's single instance gets a NullLogger the first time this runs. The lambda runs
  // once, as a function-local static initialiser does.
  static PhoneNumberUtil* const util = [] {
    PhoneNumberUtil* instance = PhoneNumberUtil::GetInstance();
    instance->SetLogger(new NullLogger());
    return instance;
  }();
  return *util;
}

DigitValidity validityOfDigits(std::string_view digits, bool afterPlus) {
  const bool beginsWithCountryCode = digits.substr(0, 2) == "39";
  // These are the only cases whose parse the header states exactly. "3912345" without "+",
  // "+44..." and "0012" without "+" all come back unknown.
  if (afterPlus != beginsWithCountryCode || (!afterPlus && digits.substr(0, 2) == "00")) {
    return DigitValidity::unknown;
  }
  const std::string_view national = afterPlus ? digits.substr(2) : digits;
  // Lengths outside 2..17 are invalid without asking the library. This also keeps the value built
  // below at 17 digits or fewer, well within uint64_t.
  if (national.size() < kShortestNationalNumber || national.size() > kLongestNationalNumber) {
    return DigitValidity::invalid;
  }
  PhoneNumber number;
  number.set_country_code(kItalianCountryCode);
  std::uint64_t value = 0;
  for (char digit : national) value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  number.set_national_number(value);
  // Italian numbers keep their leading zeros. "0612345678" sets only the flag, while "+39 0012"
  // (national "0012") stores 2 leading zeros. The loop stops before the last digit, so national
  // "000" counts 2 zeros and value 0 keeps one digit.
  if (national.front() == '0') {
    number.set_italian_leading_zero(true);
    int zeros = 1;
    while (static_cast<std::size_t>(zeros) < national.size() - 1 && national[static_cast<std::size_t>(zeros)] == '0') {
      ++zeros;
    }
    if (zeros > 1) number.set_number_of_leading_zeros(zeros);
  }
  return phoneNumberUtil().IsValidNumber(number) ? DigitValidity::valid : DigitValidity::invalid;
}

bool isValidInternationalNumber(std::u16string_view candidate) {
  // The "(" is dropped first, so "(+39 ..." is tested like "+39 ...".
  if (!candidate.empty() && candidate.front() == u'(') candidate.remove_prefix(1);
  const bool plus = !candidate.empty() && candidate.front() == u'+';
  // Without "+" the text must begin "00" and must not be a decimal. "00840.847582083" is refused
  // here before any parse.
  if (!plus && (candidate.substr(0, 2) != u"00" || isWrittenAsDecimal(candidate))) return false;
  std::string ascii;
  for (char16_t unit : candidate) {
    // Any non-ASCII unit makes the answer false; the unit is never passed to the parser.
    if (unit >= 0x80) return false;
    ascii.push_back(static_cast<char>(unit));
  }
  PhoneNumber number;
  // "IT" is only the default region; the "+" or "00" prefix lets the parser take the country code
  // from the text.
  if (phoneNumberUtil().Parse(ascii, "IT", &number) != PhoneNumberUtil::NO_PARSING_ERROR) return false;
  return phoneNumberUtil().IsValidNumber(number);
}

}  // namespace velquin
