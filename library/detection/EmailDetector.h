// SPDX-License-Identifier: GPL-3.0-or-later
// Finds e-mail addresses (category `email`): a local part of ASCII letters,
// digits and "._%+-" not preceded by one of those, "@", dot-separated domain
// labels and a top-level label of at least two letters.
//
// A match is reported unless its local part begins or ends with "." or holds
// "..", or it is a locale name: its local part is a locale code (two or three
// small letters, optionally "_" and two capitals) and its first domain label a
// locale modifier ("latin", "Latn", "cyrillic", "valencia", "quot" ...), as in
// "sr@Latn.po" and "ca@valencia.mo". A match whose last label is a file ending
// that is no top-level domain ("pdf", "txt", "html", "po" ... in ContextWords)
// is an address followed by a file ending when the labels before the ending
// still end in a top-level label of two or more letters: the address is
// reported without the ending ("mario.rossi@example.com" in
// "mario.rossi@example.com.pdf"); otherwise, or when a "/" stands right before
// it (a page of a web path: "full/csmall@debian.org.html"), it is a file name
// ("en@quot.header") and nothing is reported.
#pragma once

#include <unicode/regex.h>

#include <optional>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/ScanMode.h"

namespace velquin {

class EmailDetector {
 public:
  explicit EmailDetector(ScanMode mode = ScanMode::screened) : mode_(mode) {}

  std::vector<Detection> detect(std::u16string_view text) const;

  // The detection for one match [start, end) of the pattern, or nothing.
  static std::optional<Detection> localPartIsValid(std::u16string_view text, std::int64_t start,
                                                   std::int64_t end);

  static const icu::RegexPattern& pattern();

  // Whether `unit` may stand in a local part: an ASCII letter or digit, or "._%+-".
  static bool isLocalPartUnit(char16_t unit);

 private:
  ScanMode mode_;
};

}  // namespace velquin
