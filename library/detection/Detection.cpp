// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/Detection.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace velquin {
namespace {

bool isGraphemeBoundary(icu::BreakIterator& breaks, std::int64_t offset) {
  return breaks.isBoundary(static_cast<int32_t>(offset)) != 0;
}

}  // namespace

// No checks: a range with upperBound below lowerBound gives a negative length.
LocationLength Detection::nsRange() const {
  return {utf16Range.lowerBound, utf16Range.length()};
}

// Bounds and size are checked first so the int32_t casts ICU needs keep their values. A
// root-locale character iterator is made on each call over a read-only alias of `text`; failing to
// make it gives nothing.
std::optional<Utf16Range> Detection::rangeIn(std::u16string_view text) const {
  const std::int64_t size = static_cast<std::int64_t>(text.size());
  if (utf16Range.lowerBound < 0 || utf16Range.upperBound > size ||
      utf16Range.lowerBound > utf16Range.upperBound || size > INT32_MAX) {
    return std::nullopt;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return std::nullopt;
  const icu::UnicodeString aliased(false, text.data(), static_cast<int32_t>(text.size()));
  breaks->setText(aliased);
  // An offset equal to the size, the text's end, counts as a boundary.
  if (!isGraphemeBoundary(*breaks, utf16Range.lowerBound) ||
      !isGraphemeBoundary(*breaks, utf16Range.upperBound)) {
    return std::nullopt;
  }
  return utf16Range;
}

}  // namespace velquin
