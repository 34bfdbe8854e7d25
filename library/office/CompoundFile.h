// SPDX-License-Identifier: GPL-3.0-or-later
// CompoundFile: the streams at the root of a Compound File Binary container (the
// storage format of .doc files), read from bytes held in memory.
//
// Sectors of 512 or 4096 bytes, the DIFAT (header entries and chained DIFAT sectors),
// the FAT, the directory, the mini FAT and the mini stream are supported. Every offset
// is bounds-checked; a chain that leaves the file, points at a free or reserved
// sector, or is longer than the file has sectors (a cycle) makes the container
// corrupt, reported as CompoundFileError; so does a chain that visits a sector twice. The
// bytes must outlive the object.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velquin {

class CompoundFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view compoundFileSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

class CompoundFile {
 public:
  // Reads the header, the FAT and the directory; throws CompoundFileError.
  explicit CompoundFile(std::string_view bytes);

  // The content of the stream with this name directly under the root storage (names
  // compared without regard to ASCII case), or nothing when there is none. Throws
  // CompoundFileError when the stream's sectors are corrupt.
  std::optional<std::string> rootStream(std::string_view name) const;

 private:
  struct Entry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t left = 0, right = 0, child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  std::string_view sector(std::uint32_t id) const;
  std::string chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t limit,
                    bool mini) const;
  void readFat();
  void readDirectory();

  std::string_view bytes_;
  std::uint32_t sectorSize_ = 512;
  std::uint32_t sectorCount_ = 0;
  std::uint32_t miniCutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<Entry> entries_;
  std::string miniStream_;
};

}  // namespace velquin
