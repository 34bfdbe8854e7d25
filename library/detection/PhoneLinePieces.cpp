// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/PhoneLinePieces.h"

#include <unicode/utf16.h>

#include <algorithm>

#include "library/detection/PhoneExtensionLabels.h"
#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

// Lines longer than this are cut where no candidate can cross.
constexpr std::int64_t kLongLine = 4000;
// A piece of line without such a place is cut at a space once it reaches this.
constexpr std::int64_t kLongestPiece = 16000;

// A place at `i` where a long line may be cut: the first character after a ","
// or ";" and one or more spaces, or after a tab, when it is a digit, "+" or "(".
// A candidate crosses a tab or a comma only inside an extension ("x", "#",
// "ext" ... then digits), so the cut also needs no such label before it.
bool isSafeCut(std::u16string_view line, std::int64_t i) {
  const char16_t next = line[i];
  if (!(isAsciiDigit(next) || next == u'+' || next == u'(')) return false;
  std::int64_t j = i;
  if (line[i - 1] == u'\t') {
    --j;
  } else {
    if (line[i - 1] != u' ') return false;
    while (j > 0 && line[j - 1] == u' ') --j;
    if (j == 0 || (line[j - 1] != u',' && line[j - 1] != u';')) return false;
  }
  while (j > 0 && (line[j - 1] == u'\t' || line[j - 1] == u' ' || line[j - 1] == 0x00A0 || line[j - 1] == u',' ||
                   line[j - 1] == u';' || line[j - 1] == u'-' || line[j - 1] == u':' || line[j - 1] == u'.' ||
                   line[j - 1] == 0xFF0E)) {
    --j;
  }
  return j == 0 || !isExtensionLabelEnd(line[j - 1]);
}

}  // namespace

// Splits a line into pieces no candidate crosses.
void cutIntoPieces(std::u16string_view line, std::vector<std::u16string_view>& pieces) {
  pieces.clear();
  std::int64_t start = 0;
  const auto size = static_cast<std::int64_t>(line.size());
  while (size - start > kLongLine) {
    std::int64_t cut = -1;
    const std::int64_t limit = std::min(size, start + kLongestPiece);
    for (std::int64_t i = start + kLongLine; i < limit && cut < 0; ++i) {
      if (isSafeCut(line, i)) cut = i;
    }
    if (cut < 0) {
      if (limit == size) break;
      cut = limit;
      for (std::int64_t i = start + kLongLine; i < limit; ++i) {
        if (line[i] == u' ') {
          cut = i;
          break;
        }
      }
      if (U16_IS_TRAIL(line[cut]) && U16_IS_LEAD(line[cut - 1])) --cut;
    }
    pieces.push_back(line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(cut - start)));
    start = cut;
  }
  pieces.push_back(line.substr(static_cast<std::size_t>(start)));
}

}  // namespace velquin
