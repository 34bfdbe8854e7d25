// SPDX-License-Identifier: GPL-3.0-or-later
// name_eval [FOLDER]: runs the people's-name detector over every labelled text of
// FOLDER (default: the fixtures in tests/fixtures/names) and prints precision,
// recall and F1, over exact spans and over overlapping spans, with the misses
// and the false finds of each file. Names are marked inline as [[Name]]; the
// marks are removed before detection. For information only: nothing fails on
// a low figure.
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "library/detection/PersonNameDetector.h"
#include "library/detection/TextNormalizer.h"

namespace {

using velquin::Utf16Range;

// `text` is the file with its marks removed. `names` holds half-open UTF-16 offset ranges into
// that unmarked text.
struct LabelledText {
  std::u16string text;
  std::vector<Utf16Range> names;
};

// The function decodes the UTF-8 with ICU and then copies units one by one. A "[[" with a later
// "]]" contributes its inner text and records its range. For example, "Ciao [[Mario Rossi]]!"
// becomes "Ciao Mario Rossi!" with the name range {5, 16}. A "[[" with no closing "]]" is copied
// literally.
LabelledText parseLabelled(const std::string& utf8) {
  const icu::UnicodeString decoded = icu::UnicodeString::fromUTF8(utf8);
  const std::u16string marked(reinterpret_cast<const char16_t*>(decoded.getBuffer()),
                              static_cast<std::size_t>(decoded.length()));
  LabelledText labelled;
  std::size_t i = 0;
  while (i < marked.size()) {
    if (marked.compare(i, 2, u"[[") == 0) {
      // The first "]]" after the opening closes the mark. Any "[[" inside it therefore stays in
      // the name's text.
      const std::size_t close = marked.find(u"]]", i + 2);
      if (close != std::u16string::npos) {
        const auto start = static_cast<std::int64_t>(labelled.text.size());
        labelled.text.append(marked, i + 2, close - i - 2);
        labelled.names.push_back({start, static_cast<std::int64_t>(labelled.text.size())});
        i = close + 2;
        continue;
      }
    }
    labelled.text.push_back(marked[i++]);
  }
  return labelled;
}

std::string utf8(std::u16string_view text) {
  std::string out;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

// The ranges are half-open, so ranges that only touch do not overlap. For example, [0,5) and [5,9)
// give false.
bool overlaps(const Utf16Range& a, const Utf16Range& b) {
  return a.lowerBound < b.upperBound && b.lowerBound < a.upperBound;
}

// The two overlap counts are kept apart because one prediction can cover two labels. Precision
// therefore counts predictions touching any label, and recall counts labels touched by any
// prediction.
struct Tally {
  std::size_t predicted = 0;
  std::size_t labelled = 0;
  std::size_t exactHits = 0;
  std::size_t overlappingPredictions = 0;
  std::size_t overlappedLabels = 0;
};

void printScores(const char* what, std::size_t correctPredicted, std::size_t predicted,
                 std::size_t correctLabelled, std::size_t labelled) {
  // A zero denominator yields 0 instead of NaN. Example: 8 correct of 10 predicted and 8 of 16
  // labelled give precision 0.8, recall 0.5 and F1 = 0.8/1.3 ≈ 0.615.
  const double precision = predicted == 0 ? 0.0 : double(correctPredicted) / double(predicted);
  const double recall = labelled == 0 ? 0.0 : double(correctLabelled) / double(labelled);
  const double f1 = precision + recall == 0 ? 0.0 : 2 * precision * recall / (precision + recall);
  std::printf("%-17s precision %.3f  recall %.3f  F1 %.3f\n", what, precision, recall, f1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : VELQUIN_NAME_FIXTURES;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  // directory_iterator order is unspecified, so sorting keeps the per-file report in a stable
  // order.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::cerr << "name_eval: no labelled .txt file in " << folder << "\n";
    // Exit status 2 tells an empty or wrong folder apart from a normal run.
    return 2;
  }
  Tally total;
  for (const auto& file : files) {
    // The whole file is read in binary so no newline translation changes the offsets.
    std::ifstream stream(file, std::ios::binary);
    std::stringstream buffer;
    buffer << stream.rdbuf();
    const LabelledText labelled = parseLabelled(buffer.str());
    const std::u16string normalized = velquin::TextNormalizer::normalize(labelled.text);
    const std::vector<velquin::Detection> found = velquin::PersonNameDetector().detect(normalized);
    std::cout << "== " << file.filename().string() << ": " << labelled.names.size() << " labelled, "
              << found.size() << " found\n";
    total.labelled += labelled.names.size();
    total.predicted += found.size();
    for (const auto& detection : found) {
      const Utf16Range& range = detection.utf16Range;
      // A prediction is exact only when both bounds equal a labelled range's bounds.
      const bool exact = std::find(labelled.names.begin(), labelled.names.end(), range) != labelled.names.end();
      const bool any = std::any_of(labelled.names.begin(), labelled.names.end(),
                                   [&](const Utf16Range& name) { return overlaps(name, range); });
      total.exactHits += exact;
      total.overlappingPredictions += any;
      // A non-exact prediction is shown as partial if it overlaps some label, otherwise as false.
      if (!exact) std::cout << (any ? "   partial: " : "   false:   ") << utf8(detection.value) << "\n";
    }
    for (const auto& name : labelled.names) {
      const bool any = std::any_of(found.begin(), found.end(),
                                   [&](const velquin::Detection& d) { return overlaps(name, d.utf16Range); });
      total.overlappedLabels += any;
      if (!any) {
        // A label that no prediction overlaps is printed as a miss, taken from the unmarked text.
        std::cout << "   missed:  "
                  << utf8(std::u16string_view(labelled.text).substr(name.lowerBound, name.length())) << "\n";
      }
    }
  }
  std::cout << "\n" << files.size() << " files, " << total.labelled << " labelled names, " << total.predicted
            << " found\n";
  // `exactHits` serves as the numerator of both precision and recall, since an exact match pairs
  // one prediction with one label.
  printScores("exact spans:", total.exactHits, total.predicted, total.exactHits, total.labelled);
  printScores("overlapping spans:", total.overlappingPredictions, total.predicted, total.overlappedLabels,
              total.labelled);
  // The status is 0 whatever the scores.
  return 0;
}
