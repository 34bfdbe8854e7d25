// SPDX-License-Identifier: GPL-3.0-or-later
// Reads ZIP archives held whole in memory: stored and raw-DEFLATE entries, no ZIP64.
//
// The archive is found through its end record (searched in the last 65,557 bytes),
// and the central directory alone decides names, sizes and methods; duplicates are
// kept in directory order. Names are UTF-8 (ill-formed bytes become U+FFFD) and are
// never used as file-system paths: nothing is ever written to disk. CRCs are not
// checked. Every failure is a ZipError; nothing is repaired or skipped.
//
// Limits, checked before anything is allocated: an entry of more than
// kMaxEntrySize bytes, or one that would take the bytes returned by this archive
// (and its copies, which share the count) past kMaxTotalSize, is refused as
// unsupported("size limit"); a deflated entry declaring more than
// kMaxDeflateRatio x compressedSize + kDeflateSlack bytes cannot be genuine and is
// refused as corrupt("inflate"). Entries are decoded only when asked for.
//
// Thread safety: a ZipArchive may be read from several threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/office/ZipError.h"

namespace velquin {

class ZipArchive {
 public:
  struct Entry {
    std::string name;  // well-formed UTF-8
    std::uint16_t method = 0;
    std::int64_t compressedSize = 0;
    std::int64_t uncompressedSize = 0;
    std::int64_t localHeaderOffset = 0;
    std::uint32_t crc32 = 0;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  static constexpr std::int64_t kMaxEntrySize = std::int64_t{512} << 20;
  static constexpr std::int64_t kMaxTotalSize = std::int64_t{2} << 30;
  static constexpr std::int64_t kMaxDeflateRatio = 1032;
  static constexpr std::int64_t kDeflateSlack = 1024;
  // Files larger than this cannot be a ZIP without ZIP64 and are not read.
  static constexpr std::int64_t kMaxArchiveFileSize = (std::int64_t{1} << 32) + 65557;

  // Reads the file whole, then parses it. Throws std::filesystem::filesystem_error
  // when the file cannot be read, ZipError otherwise.
  static ZipArchive open(const std::filesystem::path& path);

  // Parses a copy of `data`. Throws ZipError.
  explicit ZipArchive(std::vector<std::uint8_t> data);

  // The central directory of `data`, in directory order. Throws ZipError.
  static std::vector<Entry> parse(std::span<const std::uint8_t> data);

  std::span<const std::uint8_t> data() const;
  const std::vector<Entry>& entries() const { return entries_; }

  // The uncompressed bytes of `entry`, whose offsets are applied to this archive's
  // bytes (it need not come from this archive). Throws ZipError.
  std::vector<std::uint8_t> entryData(const Entry& entry) const;

  // The first entry named exactly `name` (byte-wise, case-sensitive), or nothing.
  std::optional<Entry> entryNamed(std::string_view name) const;

  // The bytes of the first entry named `name`; nothing when there is none. Throws
  // as entryData.
  std::optional<std::vector<std::uint8_t>> dataNamed(std::string_view name) const;

 private:
  struct Storage {
    std::vector<std::uint8_t> bytes;
    mutable std::atomic<std::int64_t> bytesReturned{0};
  };

  std::shared_ptr<const Storage> storage_;
  std::vector<Entry> entries_;
};

}  // namespace velquin
