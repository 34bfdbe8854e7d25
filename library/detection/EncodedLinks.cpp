// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/EncodedLinks.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

constexpr std::array<std::u16string_view, 4> kWebPrefixes = {u"http://", u"https://", u"ftp://", u"www."};
constexpr std::u16string_view kMailPrefix = u"mailto:";

char16_t asciiLower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }

bool startsWithFolded(std::u16string_view text, std::size_t at, std::u16string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    if (asciiLower(text[at + k]) != prefix[k]) return false;
  }
  return true;
}

bool isWordUnit(char16_t unit) { return (U_GET_GC_MASK(unit) & (U_GC_L_MASK | U_GC_N_MASK)) != 0; }

// ASCII white space is all at or below " ", so only other units need ICU.
bool endsLink(char16_t unit) {
  if (unit < 0x80) return unit <= u' ' || unit == u'<' || unit == u'>' || unit == u'"' || unit == u'`';
  return u_isUWhiteSpace(unit);
}

bool isTrailingPunctuation(char16_t unit) {
  return std::u16string_view(u".,;:!?)]'").find(unit) != std::u16string_view::npos;
}

int hexValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

// The byte of the escape "%XX" at `at`, when there is one before `end`.
std::optional<unsigned> escapedByte(std::u16string_view text, std::size_t at, std::size_t end) {
  if (at + 3 > end || text[at] != u'%') return std::nullopt;
  const int high = hexValue(text[at + 1]);
  const int low = hexValue(text[at + 2]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<unsigned>(high * 16 + low);
}

// The character that the escapes at `at` spell as UTF-8 and the number of
// escapes it takes, when they spell a well-formed one.
std::optional<std::pair<UChar32, std::size_t>> escapedCharacter(std::u16string_view text, std::size_t at,
                                                                std::size_t end) {
  const std::optional<unsigned> lead = escapedByte(text, at, end);
  if (!lead) return std::nullopt;
  if (*lead < 0x80) return std::pair<UChar32, std::size_t>{static_cast<UChar32>(*lead), 1};
  std::size_t count = 0;
  UChar32 c = 0;
  UChar32 least = 0;
  if (*lead >= 0xC2 && *lead <= 0xDF) {
    count = 2, c = *lead & 0x1F, least = 0x80;
  } else if (*lead >= 0xE0 && *lead <= 0xEF) {
    count = 3, c = *lead & 0x0F, least = 0x800;
  } else if (*lead >= 0xF0 && *lead <= 0xF4) {
    count = 4, c = *lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  for (std::size_t k = 1; k < count; ++k) {
    const std::optional<unsigned> next = escapedByte(text, at + 3 * k, end);
    if (!next || (*next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | static_cast<UChar32>(*next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || U_IS_SURROGATE(c)) return std::nullopt;
  return std::pair<UChar32, std::size_t>{c, count};
}

// Where the encoded part of the link [start, end) starts, or `end`.
std::size_t encodedPartStart(std::u16string_view text, std::size_t start, std::size_t end) {
  if (startsWithFolded(text, start, kMailPrefix)) return start + kMailPrefix.size();
  for (std::u16string_view prefix : kWebPrefixes) {
    if (!startsWithFolded(text, start, prefix)) continue;
    const std::u16string_view rest = text.substr(start + prefix.size(), end - start - prefix.size());
    const std::size_t found = rest.find_first_of(u"/?#");
    return found == std::u16string_view::npos ? end : start + prefix.size() + found;
  }
  return end;
}

// Where the link whose scheme ends with the ':' at `colon`, or whose "www."
// ends with the '.' at `colon`, starts; nothing when no link prefix ends there.
std::optional<std::size_t> linkStartEndingAt(std::u16string_view text, std::size_t colon) {
  const auto startingWith = [&](std::u16string_view prefix, std::size_t prefixEnd) -> std::optional<std::size_t> {
    if (prefixEnd < prefix.size()) return std::nullopt;
    const std::size_t start = prefixEnd - prefix.size();
    if (!startsWithFolded(text, start, prefix) || (start > 0 && isWordUnit(text[start - 1]))) return std::nullopt;
    return start;
  };
  if (text[colon] == u'.') return startingWith(u"www.", colon + 1);
  if (auto start = startingWith(kMailPrefix, colon + 1)) return start;
  if (text.substr(colon, 3) != u"://") return std::nullopt;
  for (std::u16string_view prefix : kWebPrefixes) {
    if (prefix.size() > 4 && prefix[prefix.size() - 3] == u':') {
      if (auto start = startingWith(prefix, colon + 3)) return start;
    }
  }
  return std::nullopt;
}

// The link [start, end) decoded, when its encoded part holds an encoded spelling.
std::optional<EncodedLink> decodedLink(std::u16string_view text, std::size_t start, std::size_t end) {
  EncodedLink link;
  bool rewritten = false;
  const auto append = [&](char16_t unit, std::size_t from, std::size_t to) {
    link.decoded.push_back(unit);
    link.spellingStart.push_back(static_cast<std::int32_t>(from));
    link.spellingEnd.push_back(static_cast<std::int32_t>(to));
  };
  const std::size_t partStart = encodedPartStart(text, start, end);
  bool inQuery = false;
  for (std::size_t i = start; i < end;) {
    if (i >= partStart) {
      if (const auto character = escapedCharacter(text, i, end)) {
        const std::size_t to = i + 3 * character->second;
        if (U_IS_BMP(character->first)) {
          append(static_cast<char16_t>(character->first), i, to);
        } else {
          append(U16_LEAD(character->first), i, to);
          append(U16_TRAIL(character->first), i, to);
        }
        rewritten = true;
        i = to;
        continue;
      }
      if (text[i] == u'+' && inQuery) {
        append(u' ', i, i + 1);
        rewritten = true;
        ++i;
        continue;
      }
      if (text[i] == u'?') inQuery = true;
    }
    append(text[i], i, i + 1);
    ++i;
  }
  if (!rewritten) return std::nullopt;
  return link;
}

// The link of the word [wordStart, wordEnd), decoded, when the word holds a link
// whose encoded part holds an encoded spelling.
std::optional<EncodedLink> linkInWord(std::u16string_view text, std::int64_t wordStart, std::int64_t wordEnd) {
  for (std::int64_t i = wordStart; i < wordEnd; ++i) {
    if (text[i] != u':' && text[i] != u'.') continue;
    const std::optional<std::size_t> start = linkStartEndingAt(text, static_cast<std::size_t>(i));
    if (!start) continue;
    auto end = static_cast<std::size_t>(wordEnd);
    while (end > *start && isTrailingPunctuation(text[end - 1])) --end;
    return decodedLink(text, *start, end);
  }
  return std::nullopt;
}

}  // namespace

Utf16Range EncodedLink::sourceRange(Utf16Range decodedRange) const {
  const auto lower = static_cast<std::size_t>(decodedRange.lowerBound);
  const auto upper = static_cast<std::size_t>(decodedRange.upperBound);
  if (lower >= upper) return {spellingStart[lower], spellingStart[lower]};
  return {spellingStart[lower], spellingEnd[upper - 1]};
}

bool EncodedLink::spansEncoding(Utf16Range decodedRange) const {
  for (auto k = static_cast<std::size_t>(decodedRange.lowerBound); k < static_cast<std::size_t>(decodedRange.upperBound);
       ++k) {
    // A unit spelled by more than one character, or a "+" read as a space (a
    // link holds no space of its own).
    if (spellingEnd[k] - spellingStart[k] != 1 || decoded[k] == u' ') return true;
  }
  return false;
}

std::vector<EncodedLink> encodedLinks(std::u16string_view text) {
  // A link lies within one word (a run of units that end no link) and is its
  // first link prefix's start up to the word's end; it holds a decoded spelling
  // only when its word holds a "%" or a "+". Only such words are read.
  std::vector<EncodedLink> links;
  const auto size = static_cast<std::int64_t>(text.size());
  std::int64_t at = 0;
  while ((at = nextOfEither(text, at, u'%', u'+')) < size) {
    std::int64_t wordStart = at;
    while (wordStart > 0 && !endsLink(text[wordStart - 1])) --wordStart;
    std::int64_t wordEnd = at;
    while (wordEnd < size && !endsLink(text[wordEnd])) ++wordEnd;
    if (std::optional<EncodedLink> link = linkInWord(text, wordStart, wordEnd)) links.push_back(std::move(*link));
    at = wordEnd;
  }
  return links;
}

}  // namespace velquin
