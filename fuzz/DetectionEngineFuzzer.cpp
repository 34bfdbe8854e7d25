// SPDX-License-Identifier: GPL-3.0-or-later
// DetectionEngine::detect on arbitrary UTF-16 (lone surrogates included), with names
// and three custom terms switched on.
//
// Contract: every range lies inside the text and is not empty, every value is the
// text at its range, the list is ordered by lower bound, and no kept detection lies
// wholly inside another one of the same or a winning priority.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "library/detection/DetectionEngine.h"

namespace {

const velquin::DetectionEngine& engine() {
  static const velquin::DetectionEngine instance(velquin::DetectionOptions{
      .detectNames = true, .customTerms = {u"Velquin", u"progetto Aurora", u"ÉCOLE"}});
  return instance;
}

bool within(const velquin::Utf16Range& inner, const velquin::Utf16Range& outer) {
  return outer.lowerBound <= inner.lowerBound && inner.upperBound <= outer.upperBound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const auto detections = engine().detect(text);

  const auto length = static_cast<std::int64_t>(text.size());
  for (std::size_t i = 0; i < detections.size(); ++i) {
    const velquin::Detection& detection = detections[i];
    const velquin::Utf16Range range = detection.utf16Range;
    VELQUIN_FUZZ_CHECK(0 <= range.lowerBound && range.lowerBound < range.upperBound && range.upperBound <= length,
                       "range outside the text or empty");
    VELQUIN_FUZZ_CHECK(detection.value == text.substr(static_cast<std::size_t>(range.lowerBound),
                                                      static_cast<std::size_t>(range.length())),
                       "value differs from the text at its range");
    if (i > 0) {
      VELQUIN_FUZZ_CHECK(detections[i - 1].utf16Range.lowerBound <= range.lowerBound, "not ordered by lower bound");
    }
    for (const velquin::Detection& other : detections) {
      if (&other == &detection) continue;
      // Of two nested detections, one of equal or better priority always removes the
      // inner one (equal ranges of one category keep only the first).
      const bool otherWins = velquin::priority(other.category) <= velquin::priority(detection.category);
      VELQUIN_FUZZ_CHECK(!(otherWins && within(range, other.utf16Range)), "detection kept inside a winning one");
    }
  }
  return 0;
}
