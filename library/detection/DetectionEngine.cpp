// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/DetectionEngine.h"

#include <algorithm>
#include <array>

#include "library/detection/CustomTermDetector.h"
#include "library/detection/DeviceIdentifierDetector.h"
#include "library/detection/EmailDetector.h"
#include "library/detection/EncodedLinks.h"
#include "library/detection/IBANDetector.h"
#include "library/detection/LookAlikeRepair.h"
#include "library/detection/OverlapResolution.h"
#include "library/detection/PaymentCardDetector.h"
#include "library/detection/PersonNameDetector.h"
#include "library/detection/PhoneDetector.h"
#include "library/detection/SecretDetector.h"
#include "library/detection/SpacedEmail.h"
#include "library/detection/TaxCodeDetector.h"
#include "library/detection/TextNormalizer.h"
#include "library/detection/VATNumberDetector.h"

namespace velquin {
namespace {

// Makes the detector once with the scan mode and captures it by copy; the requires-expression
// picks detect(text, stop) when the detector has it, otherwise detect(text), which runs with no
// stop check. The capture is const inside the lambda, so detect must be callable on a const
// detector.
template <typename FixedDetector>
DetectionEngine::ScheduledDetector runOf(DetectionCategory category, ScanMode mode) {
  return {category, [detector = FixedDetector(mode)](std::u16string_view text, const StopCheck& stop) {
            if constexpr (requires { detector.detect(text, stop); }) {
              return detector.detect(text, stop);
            } else {
              return detector.detect(text);
            }
          }};
}

// The detections of the run list in the decoded links of `normalized` that
// cover a decoded spelling, placed on that spelling in `normalized` (the values
// found where the link is spelled plainly come from the text itself). The links
// are read as one text, a link a line, so each detector runs once.
std::vector<Detection> detectionsInEncodedLinks(std::u16string_view normalized,
                                                const std::vector<DetectionEngine::ScheduledDetector>& runs,
                                                const StopCheck& stop) {
  const std::vector<EncodedLink> links = encodedLinks(normalized);
  if (links.empty()) return {};
  // Each decoded link is followed by a line break, and linkStarts records where each begins in
  // ascending order: links "ab" and "cde" give "ab\ncde\n" with starts 0 and 3.
  std::u16string joined;
  std::vector<std::int64_t> linkStarts;
  for (const EncodedLink& link : links) {
    linkStarts.push_back(static_cast<std::int64_t>(joined.size()));
    joined += link.decoded;
    joined += u'\n';
  }
  joined = TextNormalizer::normalize(joined);
  std::vector<Detection> found;
  for (const DetectionEngine::ScheduledDetector& detector : runs) {
    throwIfStopped(stop);
    for (Detection& detection : detector.run(joined, stop)) {
      // upper_bound finds the first link starting after the hit's lower bound; one less is the
      // link holding it. With starts 0 and 3, a hit at 4 gives index 1 and local offset 1.
      const std::size_t index = static_cast<std::size_t>(
          std::upper_bound(linkStarts.begin(), linkStarts.end(), detection.utf16Range.lowerBound) - linkStarts.begin() - 1);
      const EncodedLink& link = links[index];
      const Utf16Range local{detection.utf16Range.lowerBound - linkStarts[index],
                             detection.utf16Range.upperBound - linkStarts[index]};
      // Hits reaching past the link's decoded text, into the line break or the next link, are
      // dropped, as are hits that cover no decoded spelling; the plain pass over `normalized`
      // finds those.
      if (local.upperBound > static_cast<std::int64_t>(link.decoded.size()) || !link.spansEncoding(local)) continue;
      detection.utf16Range = link.sourceRange(local);
      // The value is reread from `normalized` over the mapped range, so it is the text as spelled
      // there.
      detection.value = std::u16string(normalized.substr(static_cast<std::size_t>(detection.utf16Range.lowerBound),
                                                         static_cast<std::size_t>(detection.utf16Range.length())));
      found.push_back(std::move(detection));
    }
  }
  return found;
}

}  // namespace

// Fixed run order: the eight pattern detectors, then names when enabled, then custom terms. Each
// call builds the detectors anew and prepares the custom terms again; detect() calls it once and
// shares the list with the link pass.
std::vector<DetectionEngine::ScheduledDetector> DetectionEngine::detectorRuns() const {
  std::vector<ScheduledDetector> runs{
      runOf<SecretDetector>(DetectionCategory::secret, scanMode_),
      runOf<IBANDetector>(DetectionCategory::iban, scanMode_),
      runOf<PaymentCardDetector>(DetectionCategory::paymentCard, scanMode_),
      runOf<TaxCodeDetector>(DetectionCategory::taxCode, scanMode_),
      runOf<VATNumberDetector>(DetectionCategory::vatNumber, scanMode_),
      runOf<EmailDetector>(DetectionCategory::email, scanMode_),
      runOf<PhoneDetector>(DetectionCategory::phone, scanMode_),
      runOf<DeviceIdentifierDetector>(DetectionCategory::deviceID, scanMode_),
  };
  if (options.detectNames) {
    runs.push_back({DetectionCategory::personName,
                    [](std::u16string_view text, const StopCheck&) { return PersonNameDetector().detect(text); }});
  }
  // The test is on the list before preparation: blank terms still add the detector.
  if (!options.customTerms.empty()) {
    runs.push_back({DetectionCategory::customTerm,
                    [detector = CustomTermDetector(CustomTermDetector::preparedTerms(options.customTerms))](
                        std::u16string_view text, const StopCheck&) { return detector.detect(text); }});
  }
  return runs;
}

std::vector<Detection> DetectionEngine::detect(std::u16string_view text, TextOrigin origin, const StopCheck& stop,
                                               const ReadAgainstShape& readAgainstShape) const {
  const std::u16string normalized = TextNormalizer::normalize(text);
  std::vector<Detection> found;
  // Recognized text first gets look-alike repairs and joined spaced addresses; these enter overlap
  // resolution with the detectors' results.
  if (origin == TextOrigin::recognized) {
    found = LookAlikeRepair::repairedIdentifiers(normalized, readAgainstShape);
    std::vector<Detection> addresses = SpacedEmail::joinedAddresses(normalized);
    found.insert(found.end(), std::make_move_iterator(addresses.begin()),
                 std::make_move_iterator(addresses.end()));
  }
  const std::vector<ScheduledDetector> runs = detectorRuns();
  for (const ScheduledDetector& detector : runs) {
    throwIfStopped(stop);
    std::vector<Detection> detections = detector.run(normalized, stop);
    found.insert(found.end(), std::make_move_iterator(detections.begin()),
                 std::make_move_iterator(detections.end()));
  }
  // Hits inside decoded links are added before overlap resolution, so they compete with plain hits
  // on the same span.
  std::vector<Detection> inLinks = detectionsInEncodedLinks(normalized, runs, stop);
  found.insert(found.end(), std::make_move_iterator(inLinks.begin()), std::make_move_iterator(inLinks.end()));
  std::vector<Detection> kept = resolveOverlaps(std::move(found));
  for (Detection& detection : kept) {
    const auto lower = static_cast<std::size_t>(detection.utf16Range.lowerBound);
    const auto length = static_cast<std::size_t>(detection.utf16Range.length());
    // The value is reread from the caller's `text`, so it keeps the original spaces, dashes and
    // quotes that normalising changed.
    std::u16string value(text.substr(lower, length));
    // Normalisation changes only spaces, dashes and quotes; a letter or digit that differs
    // from the normalised text is one a look-alike repair put there.
    if (detection.value.size() == length) {
      for (std::size_t k = 0; k < length; ++k) {
        if (detection.value[k] != normalized[lower + k]) value[k] = detection.value[k];
      }
    }
    detection.value = std::move(value);
  }
  return kept;
}

// Counts per category through an array indexed by enum value, then lists them in declaration
// order, leaving out categories with no detection.
std::vector<DetectionEngine::CategoryCount> DetectionEngine::categoryCounts(
    const std::vector<Detection>& detections) {
  std::array<std::size_t, 10> counts{};
  for (const Detection& detection : detections) ++counts[static_cast<std::size_t>(detection.category)];
  std::vector<CategoryCount> result;
  for (DetectionCategory category : allDetectionCategories()) {
    const std::size_t count = counts[static_cast<std::size_t>(category)];
    if (count > 0) result.emplace_back(category, count);
  }
  return result;
}

}  // namespace velquin
