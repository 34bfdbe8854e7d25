// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/support/ScratchFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz/support/FuzzCheck.h"

namespace velquin::fuzz {

namespace {

void removeScratchFolder() {
  std::error_code ignored;
  // The error is ignored because this runs as an exit handler; the error_code overload of
  // remove_all does not throw.
  std::filesystem::remove_all(scratchFolder(), ignored);
}

std::filesystem::path makeScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; mkdtemp rewrites the trailing XXXXXX in place, which is why
  // the pattern is a writable std::string.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velquin-fuzz-XXXXXX";
  const char* made = ::mkdtemp(pattern.data());
  VELQUIN_FUZZ_CHECK(made != nullptr, "no scratch folder");
  return made;
}

}  // namespace

// The path is never destroyed, so the exit handler that removes the folder can
// still read it.
const std::filesystem::path& scratchFolder() {
  // The lambda runs only on the first call; the exit handler is registered only after the folder
  // has been made.
  static const std::filesystem::path* const folder = [] {
    const auto* made = new std::filesystem::path(makeScratchFolder());
    std::atexit(removeScratchFolder);
    return made;
  }();
  return *folder;
}

std::filesystem::path writeScratchFile(std::string_view name, const std::uint8_t* bytes, std::size_t size) {
  std::filesystem::path path = scratchFolder() / std::filesystem::path(std::string(name));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  // Closing before the check makes a failure to flush the last bytes show up in good().
  out.close();
  VELQUIN_FUZZ_CHECK(out.good(), "scratch file not written");
  return path;
}

}  // namespace velquin::fuzz
