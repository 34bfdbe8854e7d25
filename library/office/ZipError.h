// SPDX-License-Identifier: GPL-3.0-or-later
// The error of the ZIP reader and writer.
//
// Three cases: unsupported(text) for archives or entries Velquin does not handle
// ("ZIP64", "compression method N", "size limit"), corrupt(text) for damaged
// structures ("central directory", "entry name", "local header of NAME", "data of
// NAME", "inflate"), and notAZip. The texts are technical details, not user-facing
// messages. Two errors are equal when case and text are equal.
#pragma once

#include <stdexcept>
#include <string>

namespace velquin {

class ZipError : public std::runtime_error {
 public:
  enum class Case { unsupported, corrupt, notAZip };

  static ZipError unsupported(std::string text) {
    return ZipError(Case::unsupported, std::move(text));
  }
  static ZipError corrupt(std::string text) { return ZipError(Case::corrupt, std::move(text)); }
  static ZipError notAZip() { return ZipError(Case::notAZip, {}); }

  Case errorCase() const { return case_; }
  // The case's payload; empty for notAZip.
  const std::string& text() const { return text_; }

  friend bool operator==(const ZipError& a, const ZipError& b) {
    return a.case_ == b.case_ && a.text_ == b.text_;
  }

 private:
  ZipError(Case errorCase, std::string text);

  Case case_;
  std::string text_;
};

}  // namespace velquin
