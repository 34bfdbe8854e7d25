// SPDX-License-Identifier: GPL-3.0-or-later
// ICU regular expressions over a page text, with every status checked.
//
// compileRegex() builds a pattern once (callers keep it in a function-local
// static); a pattern ICU refuses is a defect of the program and throws
// std::logic_error. RegexSearch runs a fresh matcher over a UnicodeString that
// aliases the text (no copy). Searches may be limited to a region of the text;
// look-behind and look-ahead still see the text around the region. When ICU
// reports a failure (such as its backtracking stack running out) the search
// answers "no match" from then on and failed() tells so; no status escapes.
#pragma once

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velquin {

// Texts longer than this cannot be searched by ICU and give no detections.
constexpr std::int64_t kLongestSearchableText = INT32_MAX;

std::unique_ptr<const icu::RegexPattern> compileRegex(std::u16string_view pattern,
                                                      std::uint32_t flags = 0);

// The patterns of `owned` as plain pointers, for callers that hand a list of
// patterns on while a function-local static keeps them.
std::vector<const icu::RegexPattern*> patternPointers(
    const std::vector<std::unique_ptr<const icu::RegexPattern>>& owned);

// The pattern's source text, as given to compileRegex().
std::u16string patternText(const icu::RegexPattern& pattern);

class RegexSearch {
 public:
  RegexSearch(const icu::RegexPattern& pattern, std::u16string_view text);

  // The leftmost match starting at or after `from` and lying inside
  // [regionStart, regionLimit).
  bool find(std::int64_t regionStart, std::int64_t regionLimit, std::int64_t from);
  // The leftmost match starting at or after `from` anywhere in the text.
  bool find(std::int64_t from) { return find(0, size_, from); }
  // A match that starts exactly at `start` and ends at or before `limit`.
  bool matchAt(std::int64_t start, std::int64_t limit);

  // Bounds of the last match (group 0) or of one of its groups.
  std::int64_t start(int group = 0);
  std::int64_t end(int group = 0);

  bool failed() const { return failed_; }

 private:
  bool setRegion(std::int64_t regionStart, std::int64_t regionLimit, std::int64_t from);

  icu::UnicodeString text_;
  std::unique_ptr<icu::RegexMatcher> matcher_;
  std::int64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace velquin
