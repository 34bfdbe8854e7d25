// SPDX-License-Identifier: GPL-3.0-or-later
// Where a redacted copy should go: into a chosen folder, or next to its original.
//
// Two destinations are equal when both are nextToOriginal, or both are folders with
// equal paths (std::filesystem::path equality).
#pragma once

#include <filesystem>
#include <optional>

namespace velquin {

class OutputDestination {
 public:
  static OutputDestination folder(std::filesystem::path folder) {
    return OutputDestination(std::move(folder));
  }
  static OutputDestination nextToOriginal() { return OutputDestination(std::nullopt); }

  bool isNextToOriginal() const { return !folder_.has_value(); }
  // The chosen folder; nothing for nextToOriginal.
  const std::optional<std::filesystem::path>& chosenFolder() const { return folder_; }

  friend bool operator==(const OutputDestination&, const OutputDestination&) = default;

 private:
  explicit OutputDestination(std::optional<std::filesystem::path> folder)
      : folder_(std::move(folder)) {}

  std::optional<std::filesystem::path> folder_;
};

}  // namespace velquin
