// SPDX-License-Identifier: GPL-3.0-or-later
// libphonenumber's matcher over one piece of text, as the phone search uses it.
//
// toUtf8() gives the piece as UTF-8 (a lone surrogate as U+FFFD) and, for every
// byte offset that begins a character or ends the text, the matching UTF-16
// offset. runMatcher() gives the matcher's candidates (leniency VALID) in the
// UTF-8 it is handed, read with the default region `region` ("IT", "GB" ...), as
// byte ranges in text order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velquin {

// A match of the matcher: [start, end) in bytes of the UTF-8 it was given.
struct ByteRange {
  int start;
  int end;
};

void toUtf8(std::u16string_view piece, std::string& utf8, std::vector<std::int32_t>& unitAtByte);

std::vector<ByteRange> runMatcher(const std::string& utf8, const char* region);

}  // namespace velquin
