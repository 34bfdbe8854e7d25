// SPDX-License-Identifier: GPL-3.0-or-later
// DetectionEngine::detect on arbitrary UTF-16 (lone surrogates included), with names
// and three custom terms switched on, as typed and as recognised text.
//
// Contract: every range lies inside the text and is not empty, every value is the
// text at its range (in a recognised text, apart from characters a repair put in
// place of their look-alikes: LookAlikes.h), the list is ordered by lower bound, and no kept
// detection lies wholly inside another one of the same or a winning priority.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "library/detection/DetectionEngine.h"
#include "library/detection/LookAlikes.h"

namespace {

const velquin::DetectionEngine& engine() {
  static const velquin::DetectionEngine instance(velquin::DetectionOptions{
      .detectNames = true, .customTerms = {u"Velquin", u"progetto Aurora", u"ÉCOLE"}});
  return instance;
}

bool within(const velquin::Utf16Range& inner, const velquin::Utf16Range& outer) {
  return outer.lowerBound <= inner.lowerBound && inner.upperBound <= outer.upperBound;
}

// Whether recognition may have read `repaired` as `read`: a look-alike of the
// other class, another letter of a serif I, or a symbol for a letter or digit.
bool mayStandFor(char16_t read, char16_t repaired) {
  using namespace velquin::LookAlikes;
  const auto among = [repaired](std::u16string_view characters) {
    return characters.find(repaired) != std::u16string_view::npos;
  };
  if (among(digitsLike(read)) || among(lettersLike(read)) || among(lettersLikeLetter(read))) return true;
  const std::optional<char16_t> symbolFor = symbolLike(read);
  return symbolFor && (*symbolFor == repaired || among(lettersLike(*symbolFor)));
}

// Whether `value` is `read`, or `read` with some characters repaired.
bool isReadingOf(std::u16string_view value, std::u16string_view read) {
  if (value.size() != read.size()) return false;
  for (std::size_t k = 0; k < value.size(); ++k) {
    if (value[k] != read[k] && !mayStandFor(read[k], value[k])) return false;
  }
  return true;
}

void checkDetections(const std::u16string& text, const std::vector<velquin::Detection>& detections,
                     velquin::TextOrigin origin) {
  const auto length = static_cast<std::int64_t>(text.size());
  for (std::size_t i = 0; i < detections.size(); ++i) {
    const velquin::Detection& detection = detections[i];
    const velquin::Utf16Range range = detection.utf16Range;
    VELQUIN_FUZZ_CHECK(0 <= range.lowerBound && range.lowerBound < range.upperBound && range.upperBound <= length,
                       "range outside the text or empty");
    const std::u16string_view read = std::u16string_view(text).substr(static_cast<std::size_t>(range.lowerBound),
                                                                       static_cast<std::size_t>(range.length()));
    VELQUIN_FUZZ_CHECK(origin == velquin::TextOrigin::recognized ? isReadingOf(detection.value, read)
                                                                 : detection.value == read,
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  for (velquin::TextOrigin origin : {velquin::TextOrigin::typed, velquin::TextOrigin::recognized}) {
    checkDetections(text, engine().detect(text, origin), origin);
  }
  return 0;
}
