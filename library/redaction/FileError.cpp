// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/FileError.h"

#include <cerrno>
#include <system_error>

namespace velquin {
namespace {

// Builds what(): the action, the path in double quotes, then the errno's text, or else the reason;
// an errno other than 0 wins over any reason given.
std::string describe(int errorNumber, const std::filesystem::path& path, std::string_view action,
                     std::string_view reason) {
  std::string text(action);
  text += " \"" + path.string() + "\"";
  // An errno of 0 means there is none, and only then is the reason appended, e.g. copyRefused's
  // text ends with its reason.
  if (errorNumber != 0) {
    text += ": " + std::generic_category().message(errorNumber);
  } else if (!reason.empty()) {
    text += ": ";
    text += reason;
  }
  return text;
}

}  // namespace

FileError::FileError(Case errorCase, int errorNumber, std::filesystem::path path,
                     std::string_view action, std::string_view reason)
    : std::runtime_error(describe(errorNumber, path, action, reason)),
      case_(errorCase),
      errorNumber_(errorNumber),
      path_(std::move(path)) {}

FileError FileError::writeFailure(int errorNumber, const std::filesystem::path& path,
                                  std::string_view action) {
  // Only EEXIST marks a taken name; every other errno of a write or move is fileWriteUnknown.
  return FileError(errorNumber == EEXIST ? Case::fileWriteFileExists : Case::fileWriteUnknown,
                   errorNumber, path, action);
}

FileError FileError::otherFailure(int errorNumber, const std::filesystem::path& path,
                                  std::string_view action) {
  return FileError(Case::other, errorNumber, path, action);
}

FileError FileError::copyRefused(const std::filesystem::path& path, std::string_view reason) {
  // The errno is 0, so the description ends with the reason instead of an errno text.
  return FileError(Case::other, 0, path, "Couldn't make the copy of", reason);
}

FileError FileError::fromFilesystemError(const std::filesystem::filesystem_error& error,
                                         std::string_view action) {
  // Takes the code's value and the error's first path, so equality with an errno-built FileError
  // depends on those two.
  return FileError(Case::other, error.code().value(), error.path1(), action);
}

}  // namespace velquin
