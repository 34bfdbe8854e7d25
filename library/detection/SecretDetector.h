// SPDX-License-Identifier: GPL-3.0-or-later
// Finds credentials (category `secret`): keys with a known prefix, PEM private-key
// blocks, JSON Web Tokens whose header decodes, and long random-looking tokens.
//
// detect() collects, in this order and keeping duplicates: every match of the
// eight prefix patterns in table order, every token of a well-known service
// (ServiceTokens.h: "dckr_pat_...", "glpat-...", whatever the identifier rule
// below says of it), every JWT match whose first segment is a
// JSON object header ("alg", else "typ"), and every long-token match that
// looksRandom(): mixed case, two numbers, high entropy, and no program identifier
// (isProgramIdentifier), outside the payload of a file embedded as a data link
// (EmbeddedFileData). The matches are those of the patterns below, found by linear
// scanners (the regular-expression engine would need memory proportional to a
// token run and gives up on runs of about a million characters); `plain` mode
// runs the patterns themselves. A PEM block runs from a BEGIN line to the first
// END line after it; once no END line follows, no later BEGIN line can match.
#pragma once

#include <unicode/regex.h>

#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/ScanMode.h"

namespace velquin {

class SecretDetector {
 public:
  explicit SecretDetector(ScanMode mode = ScanMode::screened) : mode_(mode) {}

  std::vector<Detection> detect(std::u16string_view text) const;

  static bool isJWTHeader(std::u16string_view token);
  static bool looksRandom(std::u16string_view token);
  // Shannon entropy in bits per character (grapheme cluster); 0 when empty.
  static double entropy(std::u16string_view text);

  // The eight prefix patterns in table order, the JWT and the long-token pattern.
  static const std::vector<const icu::RegexPattern*>& prefixPatterns();
  static const icu::RegexPattern& jwtPattern();
  static const icu::RegexPattern& longTokenPattern();

 private:
  ScanMode mode_;
};

}  // namespace velquin
