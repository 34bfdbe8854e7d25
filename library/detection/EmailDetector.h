// SPDX-License-Identifier: GPL-3.0-or-later
// Finds e-mail addresses (category `email`): a local part of ASCII letters,
// digits and "._%+-" not preceded by one of those, "@", dot-separated domain
// labels and a top-level label of at least two letters.
//
// A match is reported unless its local part begins or ends with "." or holds
// "..", or it is a locale name: its local part is a locale code (two or three
// small letters, optionally "_" and two capitals), its first domain label a
// locale modifier ("latin", "Latn", "cyrillic", "valencia", "quot" ...) and
// nothing follows the modifier but file endings and the catalogue ending "mo"
// ("sr@Latn.po", "sr@latin.mo"); "ca@valencia.es" is an address. A match whose
// last one or two labels are file endings that are no top-level domain ("pdf",
// "txt", "tar", "gz" ... in ContextWords) is an address followed by a file name's
// endings when the labels before them still end in a top-level label after the
// "@": the address is reported without the endings, wherever the file name
// stands (in a path, after "./", in a link: "mario.rossi@example.com" in
// "~/Downloads/mario.rossi@example.com.pdf"); otherwise it is a file name
// ("en@quot.header") and nothing is reported. Nor is a match that is the value
// of a link's query parameter selecting a message by its Message-ID ("msgid",
// "message-id", "message_id", "messageid", "mid", "selm", "thread_name",
// case-blind, after "?" or "&"): it names a message on a server, not a mailbox.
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
