// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/EmbeddedFileData.h"

#include <string>

#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

bool isBase64Unit(char16_t unit) { return isAsciiAlphanumeric(unit) || unit == u'+' || unit == u'/' || unit == u'='; }

// Whether the "%" at `percent` escapes "+", "/" or "=", whose hex digits, being
// base64 units themselves, the run already holds.
bool escapesBase64Unit(std::u16string_view text, std::int64_t percent) {
  const auto at = static_cast<std::size_t>(percent);
  if (text[at] != u'%' || at + 3 > text.size()) return false;
  const std::u16string escape = asciiLowered(text.substr(at + 1, 2));
  return escape == u"2b" || escape == u"2f" || escape == u"3d";
}

// Whether the run of base64 units starting at `start` follows ";base64," or
// its encoded spelling (";" as "%3B", "," as "%2C", whose "2C" the run holds).
bool followsBase64Marker(std::u16string_view text, std::int64_t start) {
  const auto endsWith = [&](std::int64_t end, std::u16string_view marker) {
    const auto length = static_cast<std::int64_t>(marker.size());
    return end >= length && asciiLowered(text.substr(static_cast<std::size_t>(end - length), marker.size())) == marker;
  };
  const auto followsBase64 = [&](std::int64_t end) {
    constexpr auto kWord = static_cast<std::int64_t>(std::u16string_view(u"base64").size());
    return endsWith(end, u"base64") && (endsWith(end - kWord, u";") || endsWith(end - kWord, u"%3b"));
  };
  if (endsWith(start, u",") && followsBase64(start - 1)) return true;
  const bool encodedComma = static_cast<std::size_t>(start) + 2 <= text.size() &&
                            asciiLowered(text.substr(static_cast<std::size_t>(start), 2)) == u"2c";
  return encodedComma && endsWith(start, u"%") && followsBase64(start - 1);
}

}  // namespace

bool EmbeddedFileData::holds(std::int64_t position) {
  std::int64_t start = position;
  while (start > 0) {
    if (start <= lastPosition_ && start > lastRunStart_) {
      start = lastRunStart_;
      break;
    }
    if (!isBase64Unit(text_[static_cast<std::size_t>(start - 1)]) && !escapesBase64Unit(text_, start - 1)) break;
    --start;
  }
  lastPosition_ = position;
  lastRunStart_ = start;
  return followsBase64Marker(text_, start);
}

}  // namespace velquin
