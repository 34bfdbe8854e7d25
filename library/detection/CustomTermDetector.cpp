// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/CustomTermDetector.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <unordered_set>

#include "library/detection/TextFolding.h"
#include "library/detection/TextNormalizer.h"

namespace velquin {
namespace {

// Decodes one code point at `index` (a surrogate pair as one), stores its length in units in
// `length` and tests White_Space; `index` must be below the size.
bool isWhiteSpaceAt(std::u16string_view text, std::size_t index, std::size_t& length) {
  UChar32 c;
  std::size_t i = index;
  U16_NEXT(text.data(), i, text.size(), c);
  length = i - index;
  return u_isUWhiteSpace(c);
}

// Drops White_Space from both ends, so "\t Anna \n" gives "Anna"; input of only white space gives
// an empty string.
std::u16string trimmed(std::u16string_view term) {
  std::size_t start = 0;
  std::size_t length = 0;
  while (start < term.size() && isWhiteSpaceAt(term, start, length)) start += length;
  std::size_t end = term.size();
  while (end > start) {
    std::size_t previous = end - 1;
    // Steps back over a whole surrogate pair; `previous > start` keeps the step out of the part
    // already trimmed from the front.
    if (previous > start && U16_IS_TRAIL(term[previous]) && U16_IS_LEAD(term[previous - 1])) --previous;
    if (!isWhiteSpaceAt(term, previous, length)) break;
    end = previous;
  }
  return std::u16string(term.substr(start, end - start));
}

// General category L or N in any script; such a neighbour marks a hit as part of a longer word.
bool isLetterOrNumber(UChar32 c) {
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Marks that follow a hit are added to its reported range.
bool isCombiningMark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

// Reads the code point containing `index`, moving back to the lead unit when `index` is on a
// pair's trail half.
UChar32 codePointAt(std::u16string_view text, std::size_t index) {
  UChar32 c;
  U16_GET(text.data(), 0, index, text.size(), c);
  return c;
}

constexpr std::uint32_t kNoBucket = std::numeric_limits<std::uint32_t>::max();

// The first code point of the grapheme cluster that ends at a given offset,
// found with a character break iterator made on first need (most texts have no
// hit and never need one).
class ClusterBefore {
 public:
  explicit ClusterBefore(std::u16string_view text) : text_(text) {}
  ClusterBefore(const ClusterBefore&) = delete;
  ClusterBefore& operator=(const ClusterBefore&) = delete;
  ~ClusterBefore() {
    if (utext_ != nullptr) utext_close(utext_);
  }

  UChar32 firstCodePoint(std::size_t offset) {
    std::size_t start = offset - 1;
    if (U16_IS_TRAIL(text_[start]) && start > 0 && U16_IS_LEAD(text_[start - 1])) --start;
    if (iterator() != nullptr) {
      const int32_t boundary = iterator_->preceding(static_cast<int32_t>(offset));
      if (boundary != icu::BreakIterator::DONE) start = static_cast<std::size_t>(boundary);
    }
    return codePointAt(text_, start);
  }

 private:
  // Built on first call with root-locale rules; after a failure, failed_ stops retries and null is
  // returned.
  icu::BreakIterator* iterator() {
    if (iterator_ || failed_) return iterator_.get();
    UErrorCode status = U_ZERO_ERROR;
    iterator_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && iterator_) {
      utext_ = utext_openUChars(nullptr, text_.data(), static_cast<int64_t>(text_.size()), &status);
      if (U_SUCCESS(status)) iterator_->setText(utext_, status);
    }
    if (U_FAILURE(status)) {
      iterator_.reset();
      failed_ = true;
    }
    return iterator_.get();
  }

  std::u16string_view text_;
  std::unique_ptr<icu::BreakIterator> iterator_;
  UText* utext_ = nullptr;
  bool failed_ = false;
};

}  // namespace

// bucketOfFirstUnit_ has a slot for each of the 65536 UTF-16 unit values, mapping a folded first
// unit to a bucket of term indices in term order; a term folding to nothing gets no bucket and is
// never compared.
CustomTermDetector::CustomTermDetector(std::vector<std::u16string> terms)
    : terms_(std::move(terms)), bucketOfFirstUnit_(0x10000, kNoBucket) {
  foldedTerms_.reserve(terms_.size());
  for (const std::u16string& term : terms_) foldedTerms_.push_back(foldedKey(term));
  for (std::size_t index = 0; index < foldedTerms_.size(); ++index) {
    const std::u16string& folded = foldedTerms_[index];
    if (folded.empty()) continue;
    std::uint32_t& bucket = bucketOfFirstUnit_[folded.front()];
    if (bucket == kNoBucket) {
      bucket = static_cast<std::uint32_t>(buckets_.size());
      buckets_.emplace_back();
    }
    buckets_[bucket].push_back(static_cast<std::uint32_t>(index));
  }
}

std::vector<std::u16string> CustomTermDetector::preparedTerms(
    const std::vector<std::u16string>& rawTerms) {
  std::vector<std::u16string> prepared;
  std::unordered_set<std::u16string> seen;
  for (const std::u16string& raw : rawTerms) {
    std::u16string term = TextNormalizer::normalize(trimmed(raw));
    // Duplicates are exact after normalising: "Anna" and "anna" are both kept.
    if (term.empty() || !seen.insert(term).second) continue;
    prepared.push_back(std::move(term));
  }
  std::vector<std::size_t> lengths;
  std::vector<std::size_t> order(prepared.size());
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    order[i] = i;
    lengths.push_back(graphemeClusterCount(prepared[i]));
  }
  // Stable, so terms with equal cluster counts keep their input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return lengths[a] > lengths[b]; });
  std::vector<std::u16string> sorted;
  sorted.reserve(prepared.size());
  for (std::size_t i : order) sorted.push_back(std::move(prepared[i]));
  return sorted;
}

std::vector<Detection> CustomTermDetector::detect(std::u16string_view text) const {
  std::vector<Detection> detections;
  if (buckets_.empty() || text.empty()) return detections;
  const FoldedText folded = foldText(text);
  const std::u16string& units = folded.units;
  const std::size_t unitCount = units.size();
  // Per term: the folded position from which its search continues.
  std::vector<std::size_t> searchStart(foldedTerms_.size(), 0);
  ClusterBefore clusterBefore(text);

  for (std::size_t position = 0; position < unitCount; ++position) {
    const std::uint32_t bucket = bucketOfFirstUnit_[units[position]];
    if (bucket == kNoBucket) continue;
    for (const std::uint32_t termIndex : buckets_[bucket]) {
      // Skips positions inside this term's previous hit, reported or not.
      if (position < searchStart[termIndex]) continue;
      const std::u16string& needle = foldedTerms_[termIndex];
      const std::size_t end = position + needle.size();
      if (end > unitCount || units.compare(position, needle.size(), needle) != 0) continue;
      // A match starting or ending inside one source character's folded expansion, such as one "s"
      // of "ß", is no hit.
      if (!folded.isSourceBoundary(position) || !folded.isSourceBoundary(end)) continue;

      // Maps the folded hit back to source offsets, then widens it over following combining marks,
      // which folding dropped.
      const std::size_t lower = static_cast<std::size_t>(folded.sourceStart[position]);
      std::size_t upper = folded.sourceEnd(end - 1, text);
      while (upper < text.size() && isCombiningMark(codePointAt(text, upper))) {
        upper += U16_LENGTH(codePointAt(text, upper));
      }
      // The term's next search starts at the first folded position whose source starts at or after
      // the widened end.
      std::size_t next = end;
      while (next < unitCount && static_cast<std::size_t>(folded.sourceStart[next]) < upper) ++next;
      searchStart[termIndex] = next;

      const bool letterBefore = lower > 0 && isLetterOrNumber(clusterBefore.firstCodePoint(lower));
      const bool letterAfter = upper < text.size() && isLetterOrNumber(codePointAt(text, upper));
      if (letterBefore || letterAfter) continue;
      // The value is the source text over the widened range, with its original case and accents.
      detections.push_back(Detection{DetectionCategory::customTerm,
                                     {static_cast<std::int64_t>(lower), static_cast<std::int64_t>(upper)},
                                     std::u16string(text.substr(lower, upper - lower))});
    }
  }
  return detections;
}

}  // namespace velquin
