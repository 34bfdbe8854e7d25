// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the user's custom terms as whole words, ignoring case and accents.
//
// The detector holds its prepared terms. detect() folds the text once
// (foldText: NFD, non-spacing marks dropped, full case folding, no locale) and
// looks for every term's folded form in it. For each term the search moves
// forward from hit to hit: after a hit, reported or not, the term's search
// resumes at the hit's end, so an occurrence overlapping a skipped hit is not
// found. A hit is reported as `customTerm` unless the grapheme cluster just
// before it or just after it begins with a letter or a number (general category
// L or N, any script): then it is part of a longer word. The reported range is
// the source range of the folded hit, widened over combining marks that follow
// it, so "citta" covers all of "citta\u0300"; a hit that would start or end
// inside one source character's folded expansion (half of "ß") is no hit at that
// place. A term that folds to nothing finds nothing. Hits of different terms may
// overlap; the engine's overlap resolution keeps the longer one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin {

class CustomTermDetector {
 public:
  // `terms` are searched as given; build them with preparedTerms().
  explicit CustomTermDetector(std::vector<std::u16string> terms);

  // The raw custom terms made ready for searching: white space and line breaks
  // trimmed from both ends, each passed through the text normaliser (so a term
  // typed with a dash, a no-break space or a typographic apostrophe matches the
  // normalised text), exact
  // duplicates and empty terms removed, then stably sorted by length in grapheme
  // clusters, longest first.
  static std::vector<std::u16string> preparedTerms(const std::vector<std::u16string>& rawTerms);

  const std::vector<std::u16string>& terms() const { return terms_; }

  std::vector<Detection> detect(std::u16string_view text) const;

 private:
  std::vector<std::u16string> terms_;
  std::vector<std::u16string> foldedTerms_;
  // Indices into foldedTerms_, grouped by the first folded unit of the term.
  std::vector<std::vector<std::uint32_t>> buckets_;
  std::vector<std::uint32_t> bucketOfFirstUnit_;
};

}  // namespace velquin
