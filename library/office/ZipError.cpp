// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/ZipError.h"

namespace velquin {
namespace {

// Builds the what() text from the case's prefix and the payload; notAZip's message ignores the
// payload.
std::string describe(ZipError::Case errorCase, const std::string& text) {
  switch (errorCase) {
    case ZipError::Case::unsupported:
      return "unsupported ZIP archive: " + text;
    case ZipError::Case::corrupt:
      return "corrupt ZIP archive: " + text;
    case ZipError::Case::notAZip:
      return "not a ZIP archive";
  }
  return {};
}

}  // namespace

// The base is built first, so describe reads `text` before it is moved into text_, which keeps the
// bare payload for text() and equality.
ZipError::ZipError(Case errorCase, std::string text)
    : std::runtime_error(describe(errorCase, text)), case_(errorCase), text_(std::move(text)) {}

}  // namespace velquin
