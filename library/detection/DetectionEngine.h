// SPDX-License-Identifier: GPL-3.0-or-later
// Turns one page text into the final, ordered list of detections.
//
// detect() normalises the text once (TextNormalizer), runs every detector of the
// run list on the normalised text, resolves overlaps (resolveOverlaps) and
// re-reads each kept value from the given text, so ranges are UTF-16 offsets into
// the given text and values are its own substrings (no-break spaces, dashes and quotes
// included). For a recognised text (TextOrigin::recognized) the identifiers that
// LookAlikeRepair repairs and the addresses SpacedEmail joins come ahead of the
// run list's detections, so a repaired reading wins over the same range read as
// it stands; repaired identifiers keep their repaired characters, everything else
// is re-read from the given text. The repair takes `readAgainstShape`, the
// offsets in the given text of the characters the recogniser read against their
// shape (TextOrigin.h), as what was drawn there. A typed text is never repaired. The run list
// is, in order: secret, IBAN, payment card, tax code, VAT number, e-mail, phone,
// device identifier; then the people's-name detector when `detectNames` is set,
// and last the custom-term detector, over the prepared terms, when `customTerms`
// is not empty. The run list also reads every link that spells a value encoded
// ("%40", "+" for a space: EncodedLinks) decoded; a detection there that covers
// an encoded spelling is placed on the whole spelling in the given text, so its
// value is the link's own text ("anna.berg%40example.com"). detect() fails only
// when stopped: it asks `stop` (StopCheck.h) before each detector, and hands it
// to each detector that asks it as it goes (the phone detector), and throws
// WorkStopped on a true answer. It keeps nothing
// between calls; any number of engines may run at once on different threads.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/ScanMode.h"
#include "library/detection/StopCheck.h"
#include "library/detection/TextOrigin.h"

namespace velquin {

class DetectionEngine {
 public:
  using DetectorRun = std::function<std::vector<Detection>(std::u16string_view, const StopCheck&)>;
  // One detector of the run list and the category it reports.
  struct ScheduledDetector {
    DetectionCategory category;
    DetectorRun run;
  };
  using CategoryCount = std::pair<DetectionCategory, std::size_t>;

  explicit DetectionEngine(DetectionOptions options = {}, ScanMode scanMode = ScanMode::screened)
      : options(std::move(options)), scanMode_(scanMode) {}

  std::vector<Detection> detect(std::u16string_view text, TextOrigin origin = TextOrigin::typed,
                                const StopCheck& stop = {}, const ReadAgainstShape& readAgainstShape = {}) const;

  // For each category in declaration order, the number of detections of that
  // category; categories with none are left out.
  static std::vector<CategoryCount> categoryCounts(const std::vector<Detection>& detections);

  // The detectors for the current options, in run order.
  std::vector<ScheduledDetector> detectorRuns() const;

  DetectionOptions options;

 private:
  ScanMode scanMode_;
};

}  // namespace velquin
