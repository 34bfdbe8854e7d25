// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/core/FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace velquin {

std::optional<FileIdentity> FileIdentity::of(const std::filesystem::path& file) {
  struct statx info {};
  // statx with flags 0 follows symbolic links, and any failure, such as a missing file, gives
  // nothing.
  if (statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_BTIME | STATX_MTIME, &info) != 0) {
    return std::nullopt;
  }
  // stx_mask says which requested fields the file system filled, so without a birth time the
  // modification time stands in.
  const statx_timestamp born = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
  // The major number goes in the upper 32 bits and the minor in the lower: major 8, minor 1 gives
  // 0x0000000800000001.
  return FileIdentity{(std::uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor, info.stx_ino,
                      born.tv_sec, born.tv_nsec};
}

}  // namespace velquin
