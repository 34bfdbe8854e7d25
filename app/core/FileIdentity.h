// SPDX-License-Identifier: GPL-3.0-or-later
// Which file a path names, independent of the name: its device, inode and birth
// time (the modification time where the file system keeps no birth time). A
// rename keeps all three; a new file that reuses a deleted file's inode gets a
// new birth time. of() follows symbolic links and gives nothing for a path that
// cannot be looked at.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace velquin {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t bornSeconds = 0;
  std::uint32_t bornNanoseconds = 0;

  static std::optional<FileIdentity> of(const std::filesystem::path& file);

  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace velquin
