// SPDX-License-Identifier: GPL-3.0-or-later
// Why the analysis of a file failed.
//
// An exception with one of five cases; what() and errorDescription() give the
// case's user-facing message exactly. Two errors are equal when their cases are,
// and hash by case.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string_view>

namespace velquin {

class AnalysisError : public std::exception {
 public:
  enum class Case {
    unsupportedType,    // "Not supported yet"
    unreadable,         // "Couldn't read the file"
    passwordProtected,  // "This PDF is password-protected"
    noPages,            // "The file is empty"
    tooLarge,           // "The file is too large to read safely": a reader's limit stopped it
  };

  explicit AnalysisError(Case errorCase) : case_(errorCase) {}

  static AnalysisError unsupportedType() { return AnalysisError(Case::unsupportedType); }
  static AnalysisError unreadable() { return AnalysisError(Case::unreadable); }
  static AnalysisError passwordProtected() { return AnalysisError(Case::passwordProtected); }
  static AnalysisError noPages() { return AnalysisError(Case::noPages); }
  static AnalysisError tooLarge() { return AnalysisError(Case::tooLarge); }

  Case errorCase() const { return case_; }
  std::string_view errorDescription() const { return message(case_); }
  const char* what() const noexcept override;

  static std::string_view message(Case errorCase);

  friend bool operator==(const AnalysisError& a, const AnalysisError& b) {
    return a.case_ == b.case_;
  }

 private:
  Case case_;
};

}  // namespace velquin

template <>
struct std::hash<velquin::AnalysisError> {
  std::size_t operator()(const velquin::AnalysisError& error) const noexcept {
    return std::hash<int>{}(static_cast<int>(error.errorCase()));
  }
};
