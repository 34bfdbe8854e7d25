// SPDX-License-Identifier: GPL-3.0-or-later
// A new screenshot handed to the notch: a saved file, or an image on the clipboard
// identified by the clipboard's change count when it was seen.
//
// Two offers are equal when they are of the same case with equal payloads (equal
// paths, or equal change counts); a file offer never equals a clipboard offer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <variant>

namespace velquin {

class ScreenshotOffer {
 public:
  static ScreenshotOffer file(std::filesystem::path path) {
    return ScreenshotOffer(std::move(path));
  }
  static ScreenshotOffer clipboard(std::int64_t changeCount) {
    return ScreenshotOffer(changeCount);
  }

  bool isFile() const { return std::holds_alternative<std::filesystem::path>(payload_); }
  bool isClipboard() const { return !isFile(); }
  // The file's path; empty for a clipboard offer.
  std::filesystem::path path() const {
    return isFile() ? std::get<std::filesystem::path>(payload_) : std::filesystem::path();
  }
  // The clipboard's change count; 0 for a file offer.
  std::int64_t changeCount() const {
    return isFile() ? 0 : std::get<std::int64_t>(payload_);
  }

  friend bool operator==(const ScreenshotOffer&, const ScreenshotOffer&) = default;

 private:
  explicit ScreenshotOffer(std::variant<std::filesystem::path, std::int64_t> payload)
      : payload_(std::move(payload)) {}

  std::variant<std::filesystem::path, std::int64_t> payload_;
};

}  // namespace velquin
