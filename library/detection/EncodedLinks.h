// SPDX-License-Identifier: GPL-3.0-or-later
// The links of a text whose values are spelled encoded, read decoded.
//
// encodedLinks() finds every link (a word starting "http://", "https://",
// "ftp://", "www." or "mailto:", case-blind, up to white space or one of
// < > " ` and without trailing . , ; : ! ? ) ] ') whose encoded part holds an
// encoded spelling, and gives each such link decoded. The encoded part of a web
// link is its path, query and fragment (from the first "/", "?" or "#" after the
// host); of a "mailto:" link, everything after "mailto:". In it, a run of
// "%XX" escapes is read as UTF-8 bytes, each well-formed character becoming
// itself (an escape that starts no well-formed character stays as written), and
// after the first "?" a "+" is a space. The decoded text keeps the link's other
// characters as they are.
//
// For every decoded unit the link records the range of the text that spells it:
// one unit for a plain character, the escapes of a decoded character (all of
// "%C3%A0" for "à"). sourceRange() maps a range of the decoded text back to the
// range of its spelling in the text; spansEncoding() says whether a range of
// the decoded text holds any decoded spelling. Links are reported in text order;
// the cost is linear in the length of the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin {

struct EncodedLink {
  std::u16string decoded;
  // Parallel to `decoded`: the range of the text that spells each unit.
  std::vector<std::int32_t> spellingStart;
  std::vector<std::int32_t> spellingEnd;

  Utf16Range sourceRange(Utf16Range decodedRange) const;
  bool spansEncoding(Utf16Range decodedRange) const;
};

std::vector<EncodedLink> encodedLinks(std::u16string_view text);

}  // namespace velquin
