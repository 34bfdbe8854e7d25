// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/documents/AnalysisError.h"

namespace velquin {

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

const char* AnalysisError::what() const noexcept {
  // Every message is a string literal, so the view is null-terminated.
  return message(case_).data();
}

}  // namespace velquin
