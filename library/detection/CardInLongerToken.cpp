// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/CardInLongerToken.h"

#include <cstdint>

#include "library/detection/TextScanning.h"

namespace velquin {
namespace {

bool unitIs(std::u16string_view text, std::int64_t at, bool (*test)(char16_t)) {
  return at >= 0 && at < static_cast<std::int64_t>(text.size()) && test(text[at]);
}

bool isWordUnit(char16_t unit) { return isAsciiLetter(unit) || unit == u'_'; }
bool isDot(char16_t unit) { return unit == u'.'; }
bool isDash(char16_t unit) { return unit == u'-'; }
bool isSlash(char16_t unit) { return unit == u'/'; }

bool isInLongerToken(std::u16string_view text, std::int64_t start, std::int64_t end) {
  if (unitIs(text, start - 1, isWordUnit) || unitIs(text, end, isWordUnit)) return true;
  if (unitIs(text, start - 1, isDot) && unitIs(text, start - 2, isAsciiDigit)) return true;
  if (unitIs(text, end, isDot) && unitIs(text, end + 1, isAsciiDigit)) return true;
  if (unitIs(text, start - 1, isDash) && unitIs(text, start - 2, isAsciiLetter)) return true;
  return unitIs(text, start - 1, isSlash) && unitIs(text, start - 2, isAsciiAlphanumeric);
}

}  // namespace

void dropCardsInLongerTokens(std::u16string_view text, std::vector<Detection>& cards) {
  std::vector<Detection> kept;
  for (Detection& card : cards) {
    if (!isInLongerToken(text, card.utf16Range.lowerBound, card.utf16Range.upperBound)) {
      kept.push_back(std::move(card));
    }
  }
  cards = std::move(kept);
}

}  // namespace velquin
