// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RenderHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace velquin::RenderHelper {

namespace {

// stat follows symbolic links, so a link to an executable counts; S_ISREG is checked because
// access(X_OK) also succeeds on a searchable directory.
bool runnable(const std::filesystem::path& candidate) {
  struct stat status {};
  return stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0;
}

bool inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::filesystem::path relative = file.lexically_relative(folder);
  // The test is lexical and resolves no links: an empty result (paths that cannot be related) or
  // one starting with ".." is outside; for folder /b, /b/x/p gives "x/p" and /c/p gives "../c/p".
  return !relative.empty() && *relative.begin() != "..";
}

std::optional<std::string> find() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path folder = program.parent_path();
  std::vector<std::filesystem::path> candidates{
      folder / kProgramName,
      (folder / VELQUIN_LIBEXEC_FROM_BIN / kProgramName).lexically_normal(),
  };
  if (inside(program, VELQUIN_BUILD_TREE)) candidates.emplace_back(VELQUIN_RENDER_HELPER_IN_BUILD);
  for (const std::filesystem::path& candidate : candidates) {
    if (runnable(candidate)) return candidate.string();
  }
  return std::nullopt;
}

}  // namespace

const std::optional<std::string>& path() {
  // Set on the first call only, so a helper installed later is not seen by this process.
  static const std::optional<std::string> found = find();
  return found;
}

}  // namespace velquin::RenderHelper
