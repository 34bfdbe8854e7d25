// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged copies of every word fixture give a text or AnalysisError unreadable, never
// a crash or another error; the picture count never throws.
#include "DocTestFiles.h"
#include "library/documents/AnalysisError.h"
#include "library/office/WordDocument.h"

#include <gtest/gtest.h>

#include <random>

namespace velquin {
namespace {

using namespace velquin::testing;

constexpr int truncations = 64;
constexpr int flips = 1000;

// Passes either when loading throws AnalysisError unreadable, or when it returns text whose run
// lengths add up to the text length. Any other exception escapes and fails the test. The image
// count must also not throw and must be non-negative.
void expectTextOrUnreadable(const std::filesystem::path& path, const QString& type, const std::string& what) {
  try {
    const RichText text = loadWordDocument(path, type);
    qsizetype covered = 0;
    for (const RichTextRun& run : text.runs()) covered += run.length;
    EXPECT_EQ(covered, text.length()) << what;
  } catch (const AnalysisError& error) {
    EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable) << what;
  }
  EXPECT_GE(wordImageCount(path, type), 0) << what;
}

TEST(DocumentRobustness, TruncatedAndBitFlippedFixtures) {
  const std::filesystem::path folder = scratchFolder("document-robustness");
  for (const WordFixture& fixture : wordFixtures()) {
    SCOPED_TRACE(fixture.format);
    const std::string original = readBytes(fixturePath(std::string("source.") + fixture.format));
    ASSERT_FALSE(original.empty());
    const std::filesystem::path path = folder / (std::string("damaged.") + fixture.format);
    for (int i = 0; i < truncations; ++i) {
      // The cut is at i/64 of the size for i from 0 to 63, so lengths run from 0 (an empty file)
      // to just under the full size. Example: 6400 bytes give 0, 100, …, 6300.
      const std::size_t length = original.size() * static_cast<std::size_t>(i) / truncations;
      writeBytes(path, std::string_view(original).substr(0, length));
      expectTextOrUnreadable(path, fixture.type, "cut at " + std::to_string(length));
    }
    // A fixed seed makes the same 1000 flips happen on every run, so the byte offset in the trace
    // is enough to reproduce a failure.
    std::mt19937 random(20240501u);
    for (int i = 0; i < flips; ++i) {
      std::string damaged = original;
      // The ASSERT above guarantees a non-empty file, so this modulo never divides by zero.
      const std::size_t at = random() % damaged.size();
      // The mask ranges over 1..255 and is never zero, so every iteration really changes the
      // chosen byte.
      const auto mask = static_cast<char>(1 + random() % 255);
      damaged[at] = static_cast<char>(damaged[at] ^ mask);
      writeBytes(path, damaged);
      expectTextOrUnreadable(path, fixture.type, "byte " + std::to_string(at) + " flipped");
    }
  }
}

}  // namespace
}  // namespace velquin
