// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/precision/SystemTexts.h"

#include <unicode/unistr.h>
#include <zlib.h>

#include <algorithm>
#include <optional>

namespace velquin::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestFile = 64u << 20;
constexpr std::size_t kBinaryProbe = 8192;

// The file's bytes, unpacked when it is gzip (gzread passes other files through).
std::optional<std::string> readUnpacked(const fs::path& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  int count;
  while ((count = gzread(file, buffer, sizeof buffer)) > 0 && bytes.size() <= kLargestFile) {
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  const bool failed = count < 0 || bytes.size() > kLargestFile;
  gzclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

bool looksBinary(const std::string& bytes) {
  return bytes.find('\0', 0) < std::min(bytes.size(), kBinaryProbe);
}

}  // namespace

std::vector<SystemText> systemTexts(const fs::path& root) {
  std::vector<fs::path> paths;
  std::error_code error;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored) && !it->is_symlink(ignored)) paths.push_back(it->path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<SystemText> texts;
  for (const fs::path& path : paths) {
    std::optional<std::string> bytes = readUnpacked(path);
    if (!bytes || looksBinary(*bytes)) continue;
    const icu::UnicodeString decoded = icu::UnicodeString::fromUTF8(*bytes);
    texts.push_back({path, std::u16string(decoded.getBuffer(), static_cast<std::size_t>(decoded.length())),
                     bytes->size()});
  }
  return texts;
}

}  // namespace velquin::bench
