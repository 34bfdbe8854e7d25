// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/precision/SystemTexts.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <optional>

#include "tests/detection/support/UnpackedFile.h"

namespace velquin::bench {
namespace {

namespace fs = std::filesystem;

// 64u << 20 is 64 MiB. It is passed to readUnpacked as the size limit, so gzip files are held to
// the same bound after unpacking.
constexpr std::size_t kLargestFile = 64u << 20;
constexpr std::size_t kBinaryProbe = 8192;

// If there is no NUL, find returns npos, which is never below the bound. An empty string also
// gives false, so empty files are kept as empty texts. A NUL at offset 9000 of a 10,000-byte file
// is past the 8192-byte probe, so that file is kept too.
bool looksBinary(const std::string& bytes) {
  return bytes.find('\0', 0) < std::min(bytes.size(), kBinaryProbe);
}

}  // namespace

std::vector<SystemText> systemTexts(const fs::path& root) {
  std::vector<fs::path> paths;
  std::error_code error;
  // A missing or unreadable root sets `error` here, the loop below never runs, and the result is
  // empty. Directories that cannot be entered are skipped instead of ending the walk.
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    // is_regular_file follows links, so the is_symlink test is what drops links to regular files.
    // If either test fails, it reports false and the entry is left out.
    if (it->is_regular_file(ignored) && !it->is_symlink(ignored)) paths.push_back(it->path());
  }
  // Sorting makes the order of the texts independent of the order the directory walk yields.
  std::sort(paths.begin(), paths.end());
  std::vector<SystemText> texts;
  for (const fs::path& path : paths) {
    // An empty optional skips the file. The byte count recorded below is that of the unpacked
    // input, not of the re-encoded text.
    std::optional<std::string> bytes = testing::readUnpacked(path, kLargestFile);
    if (!bytes || looksBinary(*bytes)) continue;
    const icu::UnicodeString decoded = icu::UnicodeString::fromUTF8(*bytes);
    texts.push_back({path, std::u16string(decoded.getBuffer(), static_cast<std::size_t>(decoded.length())),
                     bytes->size()});
  }
  return texts;
}

}  // namespace velquin::bench
