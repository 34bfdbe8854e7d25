// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/IBANFormats.h"

#include <array>
#include <string>

namespace velquin::IBANFormats {

namespace {

// The code is two capital letters; runs uses the compact notation that expanded() parses.
struct CountryFormat {
  std::u16string_view code;
  // Runs of a count and a class, as the IBAN registry writes them ("1a5n5n12c").
  std::string_view runs;
};

// The array size fixes the country count shared with expandedFormats; entries are in alphabetical
// order of code, which is the order forEachCountry visits.
constexpr std::array<CountryFormat, 77> kFormats{{
    {u"AD", "4n4n12c"},    {u"AE", "3n16n"},       {u"AL", "8n16c"},       {u"AT", "5n11n"},
    {u"AZ", "4a20c"},      {u"BA", "3n3n8n2n"},    {u"BE", "3n7n2n"},      {u"BG", "4a4n2n8c"},
    {u"BH", "4a14c"},      {u"BR", "8n5n10n1a1c"}, {u"BY", "4c4n16c"},     {u"CH", "5n12c"},
    {u"CR", "4n14n"},      {u"CY", "3n5n16c"},     {u"CZ", "4n6n10n"},     {u"DE", "8n10n"},
    {u"DK", "4n9n1n"},     {u"DO", "4c20n"},       {u"EE", "2n2n11n1n"},   {u"EG", "4n4n17n"},
    {u"ES", "4n4n1n1n10n"}, {u"FI", "3n11n"},      {u"FO", "4n9n1n"},      {u"FR", "5n5n11c2n"},
    {u"GB", "4a6n8n"},     {u"GE", "2a16n"},       {u"GI", "4a15c"},       {u"GL", "4n9n1n"},
    {u"GR", "3n4n16c"},    {u"GT", "4c20c"},       {u"HR", "7n10n"},       {u"HU", "3n4n1n15n1n"},
    {u"IE", "4a6n8n"},     {u"IL", "3n3n13n"},     {u"IQ", "4a3n12n"},     {u"IS", "4n2n6n10n"},
    {u"IT", "1a5n5n12c"},  {u"JO", "4a4n18c"},     {u"KW", "4a22c"},       {u"KZ", "3n13c"},
    {u"LB", "4n20c"},      {u"LC", "4a24c"},       {u"LI", "5n12c"},       {u"LT", "5n11n"},
    {u"LU", "3n13c"},      {u"LV", "4a13c"},       {u"MC", "5n5n11c2n"},   {u"MD", "2c18c"},
    {u"ME", "3n13n2n"},    {u"MK", "3n10c2n"},     {u"MR", "5n5n11n2n"},   {u"MT", "4a5n18c"},
    {u"MU", "4a2n2n12n3n3a"}, {u"NL", "4a10n"},    {u"NO", "4n6n1n"},      {u"PK", "4a16c"},
    {u"PL", "8n16n"},      {u"PS", "4a21c"},       {u"PT", "4n4n11n2n"},   {u"QA", "4a21c"},
    {u"RO", "4a16c"},      {u"RS", "3n13n2n"},     {u"SA", "2n18c"},       {u"SC", "4a2n2n16n3a"},
    {u"SE", "3n16n1n"},    {u"SI", "5n8n2n"},      {u"SK", "4n6n10n"},     {u"SM", "1a5n5n12c"},
    {u"ST", "4n4n11n2n"},  {u"SV", "4a20n"},       {u"TL", "3n14n2n"},     {u"TN", "2n3n13n2n"},
    {u"TR", "5n1n16c"},    {u"UA", "6n19c"},       {u"VA", "3n15n"},       {u"VG", "4a16n"},
    {u"XK", "4n10n2n"},
}};

// Digits build a decimal count, and each class letter appends that many copies of itself and
// resets the count. Example: "1a5n5n12c" gives one 'a', ten 'n' and twelve 'c', 23 classes, so an
// Italian IBAN is 27 long. Digits with no class letter after them add nothing.
std::u16string expanded(std::string_view runs) {
  std::u16string classes;
  int count = 0;
  for (char c : runs) {
    if (c >= '0' && c <= '9') {
      count = count * 10 + (c - '0');
    } else {
      classes.append(static_cast<std::size_t>(count), static_cast<char16_t>(c));
      count = 0;
    }
  }
  return classes;
}

const std::array<std::u16string, 77>& expandedFormats() {
  // Expanded once, at the same index as each kFormats entry, so one index serves both tables.
  static const std::array<std::u16string, 77> table = [] {
    std::array<std::u16string, 77> built;
    for (std::size_t index = 0; index < kFormats.size(); ++index) built[index] = expanded(kFormats[index].runs);
    return built;
  }();
  return table;
}

}  // namespace

// A linear search over the 77 codes that compares code units, so a lower-case code gives nothing;
// the returned view points into the static table and stays valid.
std::optional<std::u16string_view> bbanClasses(std::u16string_view countryCode) {
  for (std::size_t index = 0; index < kFormats.size(); ++index) {
    if (kFormats[index].code == countryCode) return expandedFormats()[index];
  }
  return std::nullopt;
}

void forEachCountry(const std::function<void(std::u16string_view, std::u16string_view)>& visit) {
  // The first visit builds the expanded table if no earlier call has.
  for (std::size_t index = 0; index < kFormats.size(); ++index) visit(kFormats[index].code, expandedFormats()[index]);
}

}  // namespace velquin::IBANFormats
