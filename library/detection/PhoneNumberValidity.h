// SPDX-License-Identifier: GPL-3.0-or-later
// The phone-number library as the phone detector uses it: one shared
// `PhoneNumberUtil` with its logging silenced, and the validity of a number
// written only with digits, decided without parsing its text.
//
// `validityOfDigits` answers what `ParseAndKeepRawInput` followed by
// `IsValidNumber` would answer for the digits of a text read with the default
// region "IT", for the texts whose parse it can state exactly: the digits of a
// number without "+" that begin neither with "00" (the international prefix)
// nor with "39" (read as the country code when that makes a better number),
// and the digits after a "+" that begin with "39". For those the parse always
// gives country code 39, the remaining digits as the national number and the
// Italian leading zeros, since Italy has no national prefix. Every other text
// is `unknown`, and its caller must ask the library.
//
#pragma once

#include <phonenumbers/phonenumberutil.h>

#include <string_view>

namespace velquin {

const i18n::phonenumbers::PhoneNumberUtil& phoneNumberUtil();

enum class DigitValidity { invalid, valid, unknown };

// `digits` holds ASCII digits only; `afterPlus` says a "+" came before them.
DigitValidity validityOfDigits(std::string_view digits, bool afterPlus);

// Whether `candidate` is written in international form ("+" or "00" and a
// country code, after an optional "(") and the library parses it as a valid
// number: such a number is a phone whatever stands around it. A "00" reading
// written as a decimal (digits, one "." and digits: "00840.847582083") is no
// number in international form, which groups its digits after the country code.
bool isValidInternationalNumber(std::u16string_view candidate);

}  // namespace velquin
