// SPDX-License-Identifier: GPL-3.0-or-later
// What one redaction did: where the copy is and what could not be done.
//
// `outputURL` is the copy's final path. `redactedCount` counts the findings taken
// care of (for images and PDFs, the located ones: at least one box with an area);
// `notCoveredCount` the image and PDF findings that are not located (no box, or
// only boxes of zero width or height), which nothing covers;
// `droppedFrames` the original's image frames the copy does not contain;
// `removedImages` the pictures removed from a word-processing copy or replaced in
// a workbook; `savedInFallback` whether the copy went to the fallback folder
// instead of its destination; `removedContent` the user's notes of the kinds of
// content a workbook or word-processing copy lost ("ActiveX controls removed",
// "embedded files removed"); `fallbackReason` why the destination refused a copy
// saved in the fallback folder (empty when it was not tried). Equal when all eight
// fields are equal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velquin {

struct RedactionResult {
  std::filesystem::path outputURL;
  std::int64_t redactedCount = 0;
  std::int64_t notCoveredCount = 0;
  std::int64_t droppedFrames = 0;
  std::int64_t removedImages = 0;
  bool savedInFallback = false;
  std::vector<std::string> removedContent;
  std::string fallbackReason;

  friend bool operator==(const RedactionResult&, const RedactionResult&) = default;
};

}  // namespace velquin
