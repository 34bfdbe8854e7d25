// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the user's stored list of custom terms.
//
// A valid term has its white space collapsed (split at every White_Space
// character, joined with single U+0020 spaces) and is at least minimumLength
// grapheme clusters long. Two terms are the same when their folded forms
// (foldedKey: case- and accent-blind, no locale) are equal. A stored list holds
// each term once, in the order people sort file names: the collator of the
// given locale (the user's locale, ICU's default, when none is given), numeric
// ordering on, case-blind and accent-sensitive, stable among equal terms. The
// POSIX locale (what ICU reports when none is configured) sorts as the root
// locale, since its own collation orders code points, capitals first.
// Nothing here fails: input that is too short gives nothing or is dropped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquin::CustomTermList {

inline constexpr std::size_t minimumLength = 2;

// The term with white space collapsed; nothing when shorter than minimumLength.
std::optional<std::u16string> normalized(std::u16string_view term);

// Whether `storedTerms` holds `term`, ignoring case and accents. The stored
// terms are compared as they are, not normalised again.
bool contains(std::u16string_view term, const std::vector<std::u16string>& storedTerms);

// The stored list with `term` added; a term equal to a stored one but for case
// and accents leaves the stored spelling. `locale` is an ICU locale id; empty
// means the user's locale.
std::vector<std::u16string> adding(std::u16string_view term,
                                   const std::vector<std::u16string>& storedTerms,
                                   std::string_view locale = {});

// The stored list cleaned: terms normalised, invalid ones dropped, the first of
// terms equal but for case and accents kept, sorted.
std::vector<std::u16string> cleaned(const std::vector<std::u16string>& storedTerms,
                                    std::string_view locale = {});

}  // namespace velquin::CustomTermList
