// SPDX-License-Identifier: GPL-3.0-or-later
// The IBAN formats of the 77 countries that report IBANs.
//
// bbanClasses() gives, for an upper-case two-letter country code, the class of
// every character of the country's basic bank account number, the part after
// the country code and the two check digits: 'n' a digit, 'a' a capital letter,
// 'c' a letter or a digit. Nothing for other countries. The full IBAN length of
// a country is four more than the size of its classes. forEachCountry() visits
// the countries in alphabetical order. Built once, read-only afterwards.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace velquin::IBANFormats {

std::optional<std::u16string_view> bbanClasses(std::u16string_view countryCode);

void forEachCountry(const std::function<void(std::u16string_view countryCode, std::u16string_view classes)>& visit);

}  // namespace velquin::IBANFormats
