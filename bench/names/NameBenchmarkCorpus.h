// SPDX-License-Identifier: GPL-3.0-or-later
// A seeded, generated mixed text for the name and custom-term benchmarks.
//
// nameDenseCorpus() gives the same text on every run: prose lines in Italian and
// English with dates, amounts and order numbers, about one line in twenty with
// identifiers (IBANs, tax codes, e-mail addresses, phone numbers), people's names
// with and without titles, places, streets and companies, and the custom terms
// of customTerms() here and there. Its UTF-8 size is at least `minimumBytes`.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velquin::bench {

std::u16string nameDenseCorpus(std::size_t minimumBytes);

// `count` distinct custom terms, a few of which occur in the corpus.
std::vector<std::u16string> customTerms(std::size_t count);

// The UTF-8 size of a text.
std::size_t utf8Size(const std::u16string& text);

}  // namespace velquin::bench
