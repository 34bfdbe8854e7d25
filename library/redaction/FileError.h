// SPDX-License-Identifier: GPL-3.0-or-later
// A file-system failure while writing or placing a redacted copy.
//
// Three cases: fileWriteFileExists (every candidate name is taken, or the target
// exists), fileWriteUnknown (a write, copy or move failed), other (anything else,
// such as a folder that cannot be created, or a copy the redaction refuses to make).
// Each carries the errno value (0 when there is none), the path concerned and a
// readable description, which is also what(): the action and the path, then the
// errno's text or the reason given. Equal when case, errno and path are equal.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velquin {

class FileError : public std::runtime_error {
 public:
  enum class Case { fileWriteFileExists, fileWriteUnknown, other };

  FileError(Case errorCase, int errorNumber, std::filesystem::path path, std::string_view action,
            std::string_view reason = {});

  // A failed write or move: fileWriteFileExists for EEXIST, else fileWriteUnknown.
  static FileError writeFailure(int errorNumber, const std::filesystem::path& path,
                                std::string_view action);
  // Any other failure, from an errno value.
  static FileError otherFailure(int errorNumber, const std::filesystem::path& path,
                                std::string_view action);
  // A copy of the file at `path` that cannot be made as it must be, for `reason`:
  // Couldn't make the copy of "/home/a/Clients.xlsx": the copy would be inconsistent: ...
  static FileError copyRefused(const std::filesystem::path& path, std::string_view reason);
  // The same failure as a std::filesystem error reports it.
  static FileError fromFilesystemError(const std::filesystem::filesystem_error& error,
                                       std::string_view action);

  Case errorCase() const { return case_; }
  int errorNumber() const { return errorNumber_; }
  const std::filesystem::path& path() const { return path_; }
  // For example: Couldn't move the copy to "/home/a/Invoice_r.pdf": No space left on device
  std::string description() const { return what(); }

  friend bool operator==(const FileError& a, const FileError& b) {
    return a.case_ == b.case_ && a.errorNumber_ == b.errorNumber_ && a.path_ == b.path_;
  }

 private:
  Case case_;
  int errorNumber_;
  std::filesystem::path path_;
};

}  // namespace velquin
