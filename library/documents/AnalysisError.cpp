// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/AnalysisError.h"

namespace velquin {

// Each case has one fixed text. The empty result after the switch is reached only for a value
// outside the enumerators.
std::string_view AnalysisError::message(Case errorCase) {
  switch (errorCase) {
    case Case::unsupportedType:
      return "Not supported yet";
    case Case::unreadable:
      return "Couldn't read the file";
    case Case::passwordProtected:
      return "This PDF is password-protected";
    case Case::noPages:
      return "The file is empty";
    case Case::tooLarge:
      return "The file is too large to read safely";
  }
  return {};
}

// An empty reason leaves the plain message. Otherwise " (reason)" is appended, so Case::tooLarge
// with "x" gives "The file is too large to read safely (x)".
AnalysisError::AnalysisError(Case errorCase, std::string_view reason) : AnalysisError(errorCase) {
  if (!reason.empty()) text_.append(" (").append(reason).append(")");
}

// Points into text_, so the pointer stays valid only as long as this error lives.
const char* AnalysisError::what() const noexcept { return text_.c_str(); }

}  // namespace velquin
