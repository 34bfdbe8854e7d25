// SPDX-License-Identifier: GPL-3.0-or-later
// A file's bytes, unpacked when it is gzip, for the tools and benchmarks that read
// the texts of this machine.
//
// readUnpacked() gives nothing when the file cannot be read, is damaged gzip or
// holds (unpacked) more than `largest` bytes. Files that are not gzip are read as
// they are. Callers link zlib.
#pragma once

#include <zlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace velquin::testing {

inline std::optional<std::string> readUnpacked(const std::filesystem::path& path, std::size_t largest) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  int count;
  while ((count = gzread(file, buffer, sizeof buffer)) > 0 && bytes.size() <= largest) {
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  const bool failed = count < 0 || bytes.size() > largest;
  gzclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

}  // namespace velquin::testing
