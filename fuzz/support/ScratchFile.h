// SPDX-License-Identifier: GPL-3.0-or-later
// Files for the readers that take a path.
//
// scratchFolder() is a private folder (mode 0700) made once per process under
// $TMPDIR (else /tmp) and removed with everything in it at normal exit.
// writeScratchFile() replaces the file `name` in that folder with `bytes` and
// returns its path; a file that cannot be written aborts the process, because the
// target could not test anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace velquin::fuzz {

const std::filesystem::path& scratchFolder();

std::filesystem::path writeScratchFile(std::string_view name, const std::uint8_t* bytes, std::size_t size);

}  // namespace velquin::fuzz
