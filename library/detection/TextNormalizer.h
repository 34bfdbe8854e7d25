// SPDX-License-Identifier: GPL-3.0-or-later
// The one normalisation step applied to a page text before detection.
//
// normalize() returns a text of exactly the same UTF-16 length in which a few
// characters are replaced one for one: U+00A0, U+2000..U+200A, U+202F, U+205F and
// U+3000 become U+0020; U+2010..U+2015, U+2212, U+FE58, U+FE63 and U+FF0D become
// U+002D; the typographic apostrophes and single quotes U+2018, U+2019, U+201B
// and U+02BC become U+0027, the double quotes U+201C, U+201D and U+201F become
// U+0022; a lone surrogate becomes U+FFFD. Every other unit (tabs, line breaks,
// U+200B, U+00AD, U+1680 included) passes unchanged, so every offset into the
// result is the same offset into the given text. No case or accent folding.
// Word processors put the typographic forms where the user typed the plain ones
// (and keyboards the other way round), so a label or a custom term matches
// either spelling.
#pragma once

#include <string>
#include <string_view>

namespace velquin::TextNormalizer {

std::u16string normalize(std::u16string_view text);

}  // namespace velquin::TextNormalizer
