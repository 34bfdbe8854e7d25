// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/SpacedEmail.h"

#include <cstdint>
#include <optional>
#include <string>

#include "library/detection/EmailDetector.h"
#include "library/detection/TextScanning.h"

namespace velquin::SpacedEmail {
namespace {

// A domain label unit: an ASCII letter, digit or hyphen.
bool isLabelUnit(char16_t unit) { return isAsciiAlphanumeric(unit) || unit == u'-'; }

bool isSmallLetter(char16_t unit) { return unit >= u'a' && unit <= u'z'; }

// A top-level label is two to six small letters, as in "it".
constexpr std::size_t kShortestTopLevel = 2;
constexpr std::size_t kLongestTopLevel = 6;

}  // namespace

std::vector<Detection> joinedAddresses(std::u16string_view text) {
  std::vector<Detection> detections;
  // Each "@" is tried on its own. For "mario@posta. it", start walks back to "m", and labelEnd
  // stops on the "." before the space.
  for (std::size_t at = text.find(u'@'); at != std::u16string_view::npos; at = text.find(u'@', at + 1)) {
    std::size_t start = at;
    while (start > 0 && EmailDetector::isLocalPartUnit(text[start - 1])) --start;
    std::size_t labelEnd = at + 1;
    while (labelEnd < text.size() && isLabelUnit(text[labelEnd])) ++labelEnd;
    if (start == at || labelEnd == at + 1 || text.substr(labelEnd, 2) != u". ") continue;
    const std::size_t topLevelStart = labelEnd + 2;
    std::size_t end = topLevelStart;
    while (end < text.size() && isSmallLetter(text[end])) ++end;
    const std::size_t topLevelLength = end - topLevelStart;
    // A label unit right after the small letters rejects the reading, so "posta. itx9" does not
    // join.
    if (topLevelLength < kShortestTopLevel || topLevelLength > kLongestTopLevel ||
        (end < text.size() && isLabelUnit(text[end]))) {
      continue;
    }
    std::u16string joined(text.substr(start, labelEnd + 1 - start));
    joined += text.substr(topLevelStart, topLevelLength);
    if (!EmailDetector::localPartIsValid(joined, 0, static_cast<std::int64_t>(joined.size()))) continue;
    // The span runs from `start` to `end`, space included, while `value` holds the joined address.
    Detection detection = detectionAt(DetectionCategory::email, text, static_cast<std::int64_t>(start),
                                      static_cast<std::int64_t>(end));
    detection.value = std::move(joined);
    detections.push_back(std::move(detection));
  }
  return detections;
}

}  // namespace velquin::SpacedEmail
