// SPDX-License-Identifier: GPL-3.0-or-later
// Why the analysis of a file failed.
//
// An exception with one of five cases; what() and errorDescription() give the
// case's user-facing message exactly, followed, when the error was made with a
// reason, by that reason in parentheses ("Couldn't read the file (page 2 could
// not be drawn)"). Two errors are equal when their cases are, and hash by case.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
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

  explicit AnalysisError(Case errorCase) : case_(errorCase), text_(message(errorCase)) {}
  AnalysisError(Case errorCase, std::string_view reason);

  static AnalysisError unsupportedType() { return AnalysisError(Case::unsupportedType); }
  static AnalysisError unreadable() { return AnalysisError(Case::unreadable); }
  static AnalysisError unreadable(std::string_view reason) { return AnalysisError(Case::unreadable, reason); }
  static AnalysisError passwordProtected() { return AnalysisError(Case::passwordProtected); }
  static AnalysisError noPages() { return AnalysisError(Case::noPages); }
  static AnalysisError tooLarge() { return AnalysisError(Case::tooLarge); }

  Case errorCase() const { return case_; }
  std::string_view errorDescription() const { return text_; }
  const char* what() const noexcept override;

  static std::string_view message(Case errorCase);

  friend bool operator==(const AnalysisError& a, const AnalysisError& b) {
    return a.case_ == b.case_;
  }

 private:
  Case case_;
  std::string text_;
};

}  // namespace velquin

template <>
struct std::hash<velquin::AnalysisError> {
  std::size_t operator()(const velquin::AnalysisError& error) const noexcept {
    return std::hash<int>{}(static_cast<int>(error.errorCase()));
  }
};
