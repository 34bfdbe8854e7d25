// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the detection tests: UTF-8/UTF-16 conversion, a compact,
// readable form of detection lists for comparisons, the table runner that checks
// a detector's cases in both scanning modes, the one that checks lines through
// the engine (names on) in both modes, and the one that checks the engine's
// readings as recognised and as typed text.
#pragma once

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <string>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"
#include "library/detection/DetectionEngine.h"
#include "library/detection/ScanMode.h"
#include "library/detection/TextOrigin.h"

namespace velquin::testing {

inline std::u16string utf16(std::string_view utf8) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

inline std::string utf8(std::u16string_view text) {
  std::string out;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

// "category lo hi value", one per detection, in list order.
inline std::vector<std::string> describe(const std::vector<Detection>& detections) {
  std::vector<std::string> lines;
  for (const Detection& detection : detections) {
    lines.push_back(std::string(rawValue(detection.category)) + " " +
                    std::to_string(detection.utf16Range.lowerBound) + " " +
                    std::to_string(detection.utf16Range.upperBound) + " " + utf8(detection.value));
  }
  return lines;
}

// The values of the detections, in list order, as UTF-8.
inline std::vector<std::string> values(const std::vector<Detection>& detections) {
  std::vector<std::string> result;
  for (const Detection& detection : detections) result.push_back(utf8(detection.value));
  return result;
}

// One row of a detector's table: a text and its expected detections, described.
struct DetectorCase {
  const char* name;
  const char* text;
  std::vector<std::string> expected;
};

// Checks every row with the detector in screened and in plain scanning.
template <typename Detector, std::size_t N>
void expectCasesInBothModes(const DetectorCase (&cases)[N]) {
  for (const DetectorCase& c : cases) {
    for (ScanMode mode : {ScanMode::screened, ScanMode::plain}) {
      EXPECT_EQ(describe(Detector(mode).detect(utf16(c.text))), c.expected)
          << c.name << (mode == ScanMode::plain ? " (plain)" : "");
    }
  }
}

// One line of a table run through the engine: a text and its detections as
// "category value", in text order.
struct EngineLine {
  const char* text;
  std::vector<std::string> found;
};

// "category value" for each detection of the engine, names on, in `mode`.
inline std::vector<std::string> engineFindings(const std::string& text, ScanMode mode) {
  DetectionOptions options;
  options.detectNames = true;
  std::vector<std::string> found;
  for (const Detection& detection : DetectionEngine(options, mode).detect(utf16(text))) {
    found.push_back(std::string(rawValue(detection.category)) + " " + utf8(detection.value));
  }
  return found;
}

// Checks every line with the engine, names on, in screened and in plain scanning.
template <std::size_t N>
void expectEngineLines(const EngineLine (&lines)[N]) {
  for (const EngineLine& line : lines) {
    for (ScanMode mode : {ScanMode::screened, ScanMode::plain}) {
      EXPECT_EQ(engineFindings(line.text, mode), line.found)
          << line.text << (mode == ScanMode::plain ? " (plain)" : "");
    }
  }
}

// One row of a table of readings: a text and the engine's detections, described,
// when the text came from recognition and when a file holds it as text.
struct ReadingCase {
  const char* name;
  const char* reading;
  std::vector<std::string> recognised;
  std::vector<std::string> typed;
};

// Checks every row with a default DetectionEngine, as recognised and as typed text.
template <std::size_t N>
void expectReadingCases(const ReadingCase (&cases)[N]) {
  for (const ReadingCase& c : cases) {
    EXPECT_EQ(describe(DetectionEngine().detect(utf16(c.reading), TextOrigin::recognized)), c.recognised)
        << c.name;
    EXPECT_EQ(describe(DetectionEngine().detect(utf16(c.reading))), c.typed) << c.name << " (typed)";
  }
}

}  // namespace velquin::testing
