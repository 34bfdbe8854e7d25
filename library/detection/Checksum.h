// SPDX-License-Identifier: GPL-3.0-or-later
// Checksum validators that tell real identifiers from look-alikes.
//
// All four are pure, thread-safe and never fail: an input they cannot judge gives
// false or nothing. IBAN and tax code judge ASCII letters and digits only (only
// ASCII letters are upper-cased, so "ß" or a ligature never turns into ASCII);
// the VAT number and Luhn checks take every character with a whole-number value.
#pragma once

#include <optional>
#include <string_view>

namespace velquin::Checksum {

// ISO 13616 MOD 97-10 over an IBAN without spaces; at least five characters.
bool isValidIBAN(std::u16string_view iban);

// The check letter of an Italian tax code from its first fifteen characters.
std::optional<char16_t> taxCodeCheckCharacter(std::u16string_view firstFifteen);

// The value of `character` in the published odd-position table of the Italian tax
// code (keys: ASCII digits and upper-case ASCII letters); nothing for other keys.
std::optional<int> taxCodeOddValue(char16_t character);

// The check digit of an Italian VAT number: exactly eleven characters, all digits.
bool isValidVATNumber(std::u16string_view digits);

// Luhn over the characters with a whole-number value; separators are skipped.
// A string without such characters fails.
bool passesLuhn(std::u16string_view number);

}  // namespace velquin::Checksum
