// SPDX-License-Identifier: GPL-3.0-or-later
// A moment told relative to now, the way the user's language says it: "now",
// "2 hours ago", "yesterday", "last week", "in 3 days".
//
// The difference is expressed in the largest unit, from years down to seconds,
// that it holds at least once (a year is 365 days, a month 30, a week 7),
// truncated toward zero; ICU's RelativeDateTimeFormatter then words it in the
// long style, with named days and weeks where the language has them. `locale` is
// an ICU locale id; empty means the user's locale. A locale without a language
// ("C", "POSIX", "C.UTF-8", as a bare system has) words it by English (en_US)
// rules: "1 second ago". Nothing fails: a formatter that cannot be made gives
// an empty text.
//
// wordingLocale(locale) is the ICU locale that words relative dates for the
// locale id `locale` (empty: the user's): that locale, or en_US when it names no
// language, as above. Every relative date of the program is worded by it.
#pragma once

#include <QString>

#include <unicode/locid.h>

#include <string_view>

#include "library/tray/Date.h"

namespace velquin {

icu::Locale wordingLocale(std::string_view locale);

QString relativeDateText(Date date, Date now, std::string_view locale = {});

}  // namespace velquin
