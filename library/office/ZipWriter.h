// SPDX-License-Identifier: GPL-3.0-or-later
// Writes an ordered list of named byte buffers as one plain ZIP archive.
//
// No ZIP64, no extra fields, no comments, no data descriptors; every entry has
// time 0 and date 1980-01-01, flag bit 11 (UTF-8 name), and is stored or raw-DEFLATE
// compressed, whichever is smaller (entries of 64 bytes or fewer are always stored).
// Names are written as given, as UTF-8 bytes. The same entries always give the same
// bytes. Beyond the format's limits archiveData throws ZipError::unsupported("ZIP64")
// and returns nothing: a name over 65,534 bytes, 65,535 entries or more, or a size
// or offset of 0xFFFFFFFF or more (all-ones values mark ZIP64 archives, which the
// reader refuses).
//
// With a stop (StopCheck.h), archiveData and deflate ask it before every entry and
// every kDeflateBlock bytes compressed, and end with WorkStopped when it answers true.
//
// Thread safety: distinct writers may be used from several threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/detection/StopCheck.h"
#include "library/office/ZipError.h"

namespace velquin {

class ZipWriter {
 public:
  struct Entry {
    std::string name;  // UTF-8
    std::vector<std::uint8_t> data;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // Archive order.
  std::vector<Entry> entries;

  void add(std::string name, std::vector<std::uint8_t> data);

  // Bytes compressed between two questions to the stop: about ten milliseconds.
  static constexpr std::size_t kDeflateBlock = std::size_t{1} << 20;

  // The complete archive for the current entries. Throws ZipError or WorkStopped.
  std::vector<std::uint8_t> archiveData(const StopCheck& stop = {}) const;

  // The CRC-32 of PKZIP and zlib; 0 for no bytes.
  static std::uint32_t crc32(std::span<const std::uint8_t> bytes);

  // The raw-DEFLATE form of `bytes` when it is strictly shorter than `bytes`;
  // nothing for 64 bytes or fewer, or when compression does not pay.
  static std::optional<std::vector<std::uint8_t>> deflate(std::span<const std::uint8_t> bytes,
                                                          const StopCheck& stop = {});

  // Appends `value` low byte first.
  static void appendUInt16(std::vector<std::uint8_t>& buffer, std::uint16_t value);
};

}  // namespace velquin
