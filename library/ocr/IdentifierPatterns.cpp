// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/IdentifierPatterns.h"

#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "library/detection/IBANDetector.h"

namespace velquin::IdentifierPatterns {

namespace {

// Gives `count` copies of `part` joined together, and an empty string when `count` is zero or
// less.
std::string repeated(std::string_view part, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += part;
  return result;
}

void addIbanShapes(std::string& patterns) {
  // Tries all 676 two-capital codes and keeps only those for which IBANDetector::countryLength
  // gives a length, so the country list lives in one place.
  for (char first = 'A'; first <= 'Z'; ++first) {
    for (char second = 'A'; second <= 'Z'; ++second) {
      const std::u16string code{static_cast<char16_t>(first), static_cast<char16_t>(second)};
      const std::optional<int> length = IBANDetector::countryLength(code);
      if (!length) continue;
      const std::string prefix = std::string{first, second} + "\\d\\d";
      const bool checkLetterFirst = code == u"IT" || code == u"SM";
      // The full shape fills the length that remains after the code and two check digits, so a
      // length of 22 gives 18 letters-or-digits; Italy and San Marino instead get a capital, ten
      // digits and twelve letters-or-digits, 27 characters in all.
      patterns += prefix + (checkLetterFirst ? "\\A" + repeated("\\d", 10) + repeated("\\n", 12)
                                             : repeated("\\n", *length - 4)) + '\n';
      patterns += prefix + '\n';
    }
  }
  // An Italian IBAN's second group of four, a check letter and three digits.
  patterns += "\\A\\d\\d\\d\n";
}

// The patterns, one a line.
std::string text() {
  std::string patterns;
  addIbanShapes(patterns);
  patterns += "\\A\\A\\A\\A\\A\\A\\d\\d\\A\\d\\d\\A\\d\\d\\d\\A\n";
  for (const char* prefix : {"AKIA", "ASIA"}) patterns += prefix + repeated("\\n", 16) + '\n';
  for (const char* prefix : {"ghp_", "gho_", "ghu_", "ghs_", "ghr_"}) patterns += prefix + repeated("\\n", 36) + '\n';
  for (const char* kind : {"sk_", "pk_", "rk_"}) {
    for (const char* mode : {"live_", "test_"}) patterns += std::string(kind) + mode + repeated("\\n", 24) + '\n';
  }
  return patterns;
}

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    // A zero or negative return stops the loop with false; a short write only moves the start
    // forward and writes the rest.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string madeFile() {
  // MFD_CLOEXEC keeps the descriptor out of programs started with exec; it stays open for the life
  // of the process, so the path below stays readable.
  const int descriptor = ::memfd_create("identifier-patterns", MFD_CLOEXEC);
  if (descriptor < 0) return {};
  if (!writeAll(descriptor, text())) {
    ::close(descriptor);
    return {};
  }
  // The /proc path names the open in-memory file for any reader in this process.
  return "/proc/self/fd/" + std::to_string(descriptor);
}

}  // namespace

const std::string& file() {
  // Made once, on the first call; later calls give the same string, including an empty one after a
  // failure, with no retry.
  static const std::string path = madeFile();
  return path;
}

}  // namespace velquin::IdentifierPatterns
