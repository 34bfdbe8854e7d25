// SPDX-License-Identifier: GPL-3.0-or-later
// The welcome window's made-up invoice, copied where the user can drag it.
//
// prepareSample(resource, outputFolder, revealer) reads the bundled image, makes
// the sample folder fresh and writes "Velquin sample.png" into it, then shows that
// file in the file manager. When the user's output folder is the sample folder or
// lies inside it, nothing but "Velquin sample.png" is touched, so redacted copies
// kept there survive; otherwise the folder is removed first (a symbolic link named
// "Sample" is removed as a link, its target untouched), and a folder path that is
// not absolute is never removed. The copy is written under a temporary name and
// renamed over the old one. A missing or unreadable resource changes nothing on
// disk. Every failure throws SampleError, carrying errno and the system's text.
//
// bundledSamplePath() is "Velquin sample.png" beside the running executable when
// present there, else in the installed data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "app/core/SampleFile.h"
#include "app/platform/FileRevealer.h"

namespace velquin {

inline constexpr const char* sampleFileName = "Velquin sample.png";

class SampleError : public std::runtime_error {
 public:
  explicit SampleError(int code);
  int code() const { return code_; }

 private:
  int code_;
};

std::filesystem::path bundledSamplePath();

void prepareSample(const std::filesystem::path& resource,
                   const std::optional<std::filesystem::path>& outputFolder,
                   FileRevealer& revealer);

}  // namespace velquin
