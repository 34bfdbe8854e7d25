// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/IcuRegex.h"

#include <stdexcept>
#include <string>

namespace velquin {

std::unique_ptr<const icu::RegexPattern> compileRegex(std::u16string_view pattern,
                                                      std::uint32_t flags) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  // The constructor used here copies the pattern into the UnicodeString.
  const icu::UnicodeString source(pattern.data(), static_cast<int32_t>(pattern.size()));
  std::unique_ptr<const icu::RegexPattern> compiled(
      icu::RegexPattern::compile(source, flags, parseError, status));
  if (U_FAILURE(status) || !compiled) {
    std::string utf8;
    source.toUTF8String(utf8);
    // The message holds ICU's error name and the pattern in UTF-8, so the failing pattern can be
    // told apart.
    throw std::logic_error("pattern does not compile (" + std::string(u_errorName(status)) +
                           "): " + utf8);
  }
  return compiled;
}

std::vector<const icu::RegexPattern*> patternPointers(
    const std::vector<std::unique_ptr<const icu::RegexPattern>>& owned) {
  std::vector<const icu::RegexPattern*> pointers;
  pointers.reserve(owned.size());
  // The pointers borrow from `owned` and are valid only while it lives.
  for (const auto& pattern : owned) pointers.push_back(pattern.get());
  return pointers;
}

std::u16string patternText(const icu::RegexPattern& pattern) {
  const icu::UnicodeString source = pattern.pattern();
  // Copies the units out of the pattern's source string.
  return std::u16string(source.getBuffer(), static_cast<std::size_t>(source.length()));
}

RegexSearch::RegexSearch(const icu::RegexPattern& pattern, std::u16string_view text)
    : size_(static_cast<std::int64_t>(text.size())) {
  // UnicodeString lengths are int32_t, so a longer text is refused before ICU sees it.
  if (size_ > kLongestSearchableText) {
    failed_ = true;
    return;
  }
  // The read-only alias makes ICU read the caller's buffer directly, which must therefore outlive
  // this search.
  text_.setTo(false, text.data(), static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  matcher_.reset(pattern.matcher(text_, status));
  if (U_FAILURE(status) || !matcher_) {
    failed_ = true;
    matcher_.reset();
  }
}

bool RegexSearch::setRegion(std::int64_t regionStart, std::int64_t regionLimit,
                            std::int64_t from) {
  // Out-of-range bounds answer false without marking the search failed; only an ICU status does
  // that.
  if (failed_ || regionStart < 0 || regionLimit > size_ || regionStart > regionLimit ||
      from < regionStart || from > regionLimit) {
    return false;
  }
  UErrorCode status = U_ZERO_ERROR;
  matcher_->region(regionStart, regionLimit, from, status);
  // Transparent bounds let look-behind see units before regionStart, so "(?<![A-Za-z0-9])" still
  // refuses a letter just outside; non-anchoring bounds keep ^ and $ from matching at the region's
  // edges.
  matcher_->useTransparentBounds(true);
  matcher_->useAnchoringBounds(false);
  if (U_FAILURE(status)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool RegexSearch::find(std::int64_t regionStart, std::int64_t regionLimit, std::int64_t from) {
  if (!setRegion(regionStart, regionLimit, from)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const bool found = matcher_->find(status);
  if (U_FAILURE(status)) {
    failed_ = true;
    return false;
  }
  return found;
}

bool RegexSearch::matchAt(std::int64_t start, std::int64_t limit) {
  // Setting `from` equal to the region start and calling lookingAt makes the match begin exactly
  // at `start`; the region limit caps its end.
  if (!setRegion(start, limit, start)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const bool found = matcher_->lookingAt(status);
  if (U_FAILURE(status)) {
    failed_ = true;
    return false;
  }
  return found;
}

std::int64_t RegexSearch::start(int group) {
  UErrorCode status = U_ZERO_ERROR;
  const std::int64_t value = matcher_->start64(group, status);
  // A failing status, such as when there has been no match or the group does not exist, gives -1.
  return U_FAILURE(status) ? -1 : value;
}

std::int64_t RegexSearch::end(int group) {
  UErrorCode status = U_ZERO_ERROR;
  const std::int64_t value = matcher_->end64(group, status);
  // A failing status gives -1, as in start().
  return U_FAILURE(status) ? -1 : value;
}

}  // namespace velquin
