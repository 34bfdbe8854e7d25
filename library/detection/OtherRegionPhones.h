// SPDX-License-Identifier: GPL-3.0-or-later
// Phone numbers written the national way of a country other than Italy, which
// the Italian reading of the phone search misses ("Mobile: 07400 123456",
// "Handy: 0151 23456789", "Tel. 0176 12345678").
//
// otherRegionCandidates() gives the matcher's candidates (PhoneMatcher.h) read with
// each region of `regions` in turn, in the stretches of `text` that
//   - are a run of digits, spaces, brackets, "-", "." and "/" on one line, with at
//     least six digits and not a date, holding a group of two or more digits
//     that begins with "0" (the trunk prefix of the national form) at the run's
//     start or after a space, or an area code of one to five
//     digits in brackets ("(91) 123 45 67"): the leading characters the phone
//     search accepts without "+" (a "+" number is read in any region by the
//     Italian reading already; a "(" that closes no area code opens a note, as in
//     "(342795  call should be intercepted)"); and
//   - stand beside a phone word on their line (ContextWords: lineHoldsPhoneWord),
//     or in a field of a delimited row (";", tab or ",", a field in double quotes
//     read whole) with as many fields as the text's first line, the header, whose
//     field in that column holds a phone word other than "numero" ("Cellulare",
//     "Mobile Phone", "Handy", "Telefono"; "Numero" heads the numbers of orders
//     and invoices as often as phones); and
//   - hold six digits or more outside the numbers already found (`found`, in
//     text order, none inside another: the Italian reading's).
// Each stretch is given to the matcher with one unit before it and three after it,
// what the matcher reads around a candidate. The candidates come stretch by
// stretch, region by region within a stretch; the caller applies the phone
// search's own tests to them. `steps` counts one step per stretch searched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/StopCheck.h"

namespace velquin {

std::vector<Utf16Range> otherRegionCandidates(std::u16string_view text, const std::vector<Detection>& found,
                                              const std::vector<std::string>& regions, StopCounter& steps);

// The region of the user's locale (ICU's default locale: "DE" for de_DE), or ""
// when the locale names none, names one the phone library does not know, or is the
// POSIX locale of a bare system (en_US_POSIX).
const std::string& userRegion();

// The regions read besides Italy: `user` first when it is a known region other
// than Italy and not among the common ones, then GB, DE, FR, ES, CH, AT, NL, BE,
// IE and PT.
std::vector<std::string> regionsBesideItaly(std::string_view user);

}  // namespace velquin
