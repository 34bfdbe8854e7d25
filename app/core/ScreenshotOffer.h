// SPDX-License-Identifier: GPL-3.0-or-later
// A new screenshot handed to the notch: a saved file, or an image on the clipboard
// identified by the clipboard's change count when it was seen.
//
// Two offers are equal when they are of the same case with equal payloads (equal
// paths, or equal change counts); a file offer never equals a clipboard offer.
#pragma once

#include <cstdint>
#include <filesystem>

namespace velquin {

class ScreenshotOffer {
 public:
  static ScreenshotOffer file(std::filesystem::path path) {
    return ScreenshotOffer(true, std::move(path), 0);
  }
  static ScreenshotOffer clipboard(std::int64_t changeCount) {
    return ScreenshotOffer(false, {}, changeCount);
  }

  bool isFile() const { return isFile_; }
  bool isClipboard() const { return !isFile_; }
  // The file's path; empty for a clipboard offer.
  const std::filesystem::path& path() const { return path_; }
  // The clipboard's change count; 0 for a file offer.
  std::int64_t changeCount() const { return changeCount_; }

  friend bool operator==(const ScreenshotOffer&, const ScreenshotOffer&) = default;

 private:
  ScreenshotOffer(bool isFile, std::filesystem::path path, std::int64_t changeCount)
      : isFile_(isFile), path_(std::move(path)), changeCount_(changeCount) {}

  bool isFile_;
  std::filesystem::path path_;
  std::int64_t changeCount_;
};

}  // namespace velquin
