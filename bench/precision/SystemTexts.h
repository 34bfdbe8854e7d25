// SPDX-License-Identifier: GPL-3.0-or-later
// The text files under a folder of this machine, read whole into memory.
//
// systemTexts() walks `root` (symbolic links not followed), reads every regular
// file of at most 64 MiB (gzip files unpacked in memory, up to the same size),
// and keeps those whose first 8 KiB hold no NUL byte, as UTF-16 (invalid UTF-8
// becomes U+FFFD). Files that cannot be read are skipped; a missing folder gives
// no texts. The order is the paths' order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velquin::bench {

struct SystemText {
  std::filesystem::path path;
  std::u16string text;
  // The size of the text as UTF-8, unpacked.
  std::size_t utf8Bytes = 0;
};

std::vector<SystemText> systemTexts(const std::filesystem::path& root);

}  // namespace velquin::bench
