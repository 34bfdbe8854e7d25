// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/CompoundFile.h"

#include <algorithm>
#include <cstring>

namespace velquin {

namespace {

constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
constexpr std::uint32_t freeSector = 0xFFFFFFFF;
constexpr std::uint32_t noStream = 0xFFFFFFFF;
constexpr std::uint32_t miniSectorSize = 64;
constexpr std::size_t headerDifatEntries = 109;
constexpr std::size_t directoryEntrySize = 128;

std::uint16_t u16(std::string_view b, std::size_t at) {
  if (at + 2 > b.size()) throw CompoundFileError("read beyond the end");
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

std::uint32_t u32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

std::u16string upper(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return text;
}

}  // namespace

CompoundFile::CompoundFile(std::string_view bytes) : bytes_(bytes) {
  if (bytes.size() < 512 || bytes.substr(0, 8) != compoundFileSignature) {
    throw CompoundFileError("not a compound file");
  }
  const std::uint16_t shift = u16(bytes, 0x1E);
  if (shift != 9 && shift != 12) throw CompoundFileError("unsupported sector size");
  if (u16(bytes, 0x20) != 6) throw CompoundFileError("unsupported mini sector size");
  sectorSize_ = 1u << shift;
  if (bytes.size() < sectorSize_) throw CompoundFileError("truncated header");
  sectorCount_ = static_cast<std::uint32_t>(
      std::min<std::size_t>((bytes.size() - sectorSize_) / sectorSize_, 0xFFFFFFF0u));
  miniCutoff_ = u32(bytes, 0x38);
  readFat();
  readDirectory();
}

std::string_view CompoundFile::sector(std::uint32_t id) const {
  if (id >= sectorCount_) throw CompoundFileError("sector outside the file");
  return bytes_.substr((static_cast<std::size_t>(id) + 1) * sectorSize_, sectorSize_);
}

void CompoundFile::readFat() {
  const std::uint32_t fatSectors = u32(bytes_, 0x2C);
  if (fatSectors > sectorCount_) throw CompoundFileError("more FAT sectors than sectors");
  std::vector<std::uint32_t> fatIds;
  fatIds.reserve(fatSectors);
  for (std::size_t i = 0; i < headerDifatEntries && fatIds.size() < fatSectors; ++i) {
    fatIds.push_back(u32(bytes_, 0x4C + 4 * i));
  }
  const std::uint32_t perDifat = sectorSize_ / 4 - 1;
  std::uint32_t difat = u32(bytes_, 0x44);
  std::uint32_t visited = 0;
  while (fatIds.size() < fatSectors) {
    if (difat == endOfChain || difat == freeSector) throw CompoundFileError("DIFAT chain ends early");
    if (++visited > sectorCount_) throw CompoundFileError("DIFAT chain loops");
    const std::string_view data = sector(difat);
    for (std::uint32_t i = 0; i < perDifat && fatIds.size() < fatSectors; ++i) fatIds.push_back(u32(data, 4 * i));
    difat = u32(data, 4 * perDifat);
  }
  fat_.reserve(static_cast<std::size_t>(fatSectors) * (sectorSize_ / 4));
  for (const std::uint32_t id : fatIds) {
    const std::string_view data = sector(id);
    for (std::uint32_t i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(u32(data, 4 * i));
  }
}

std::string CompoundFile::chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t limit,
                                bool mini) const {
  std::string data;
  const std::size_t units = mini ? miniStream_.size() / miniSectorSize : sectorCount_;
  std::vector<bool> visited(std::min(units, table.size()), false);
  for (std::uint32_t id = start; id != endOfChain && data.size() < limit;) {
    if (id >= visited.size()) throw CompoundFileError("chain points outside the file");
    if (visited[id]) throw CompoundFileError("sector chain loops");
    visited[id] = true;
    if (mini) {
      const std::size_t offset = static_cast<std::size_t>(id) * miniSectorSize;
      if (offset + miniSectorSize > miniStream_.size()) throw CompoundFileError("mini sector outside the mini stream");
      data.append(miniStream_, offset, miniSectorSize);
    } else {
      data.append(sector(id));
    }
    id = table[id];
  }
  if (data.size() < limit && limit != UINT64_MAX) throw CompoundFileError("stream shorter than its size");
  if (data.size() > limit) data.resize(static_cast<std::size_t>(limit));
  return data;
}

void CompoundFile::readDirectory() {
  const std::string directory = chain(fat_, u32(bytes_, 0x30), UINT64_MAX, false);
  const std::size_t count = directory.size() / directoryEntrySize;
  entries_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view raw = std::string_view(directory).substr(i * directoryEntrySize, directoryEntrySize);
    Entry entry;
    const std::size_t nameBytes = std::min<std::size_t>(u16(raw, 0x40), 64);
    for (std::size_t at = 0; at + 1 < nameBytes; at += 2) {
      const char16_t c = u16(raw, at);
      if (c == 0) break;
      entry.name.push_back(c);
    }
    entry.type = static_cast<std::uint8_t>(raw[0x42]);
    entry.left = u32(raw, 0x44);
    entry.right = u32(raw, 0x48);
    entry.child = u32(raw, 0x4C);
    entry.start = u32(raw, 0x74);
    entry.size = static_cast<std::uint64_t>(u32(raw, 0x78)) | (sectorSize_ == 512 ? 0 : static_cast<std::uint64_t>(u32(raw, 0x7C)) << 32);
    entries_.push_back(std::move(entry));
  }
  if (entries_.empty() || entries_[0].type != 5) throw CompoundFileError("no root entry");
  const Entry& root = entries_[0];
  if (root.size > bytes_.size()) throw CompoundFileError("mini stream larger than the file");
  if (root.size > 0) miniStream_ = chain(fat_, root.start, root.size, false);
  const std::uint32_t miniFatSectors = u32(bytes_, 0x40);
  if (miniFatSectors > 0) {
    const std::string table =
        chain(fat_, u32(bytes_, 0x3C), static_cast<std::uint64_t>(miniFatSectors) * sectorSize_, false);
    miniFat_.resize(table.size() / 4);
    for (std::size_t i = 0; i < miniFat_.size(); ++i) miniFat_[i] = u32(table, 4 * i);
  }
}

std::optional<std::string> CompoundFile::rootStream(std::string_view name) const {
  const std::u16string wanted = upper(std::u16string(name.begin(), name.end()));
  std::vector<bool> seen(entries_.size(), false);
  std::vector<std::uint32_t> pending{entries_[0].child};
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    if (index == noStream || index >= entries_.size() || seen[index]) continue;
    seen[index] = true;
    const Entry& entry = entries_[index];
    pending.push_back(entry.left);
    pending.push_back(entry.right);
    if (entry.type != 2 || upper(entry.name) != wanted) continue;
    if (entry.size > bytes_.size()) throw CompoundFileError("stream larger than the file");
    if (entry.size < miniCutoff_) return chain(miniFat_, entry.start, entry.size, true);
    return chain(fat_, entry.start, entry.size, false);
  }
  return std::nullopt;
}

}  // namespace velquin
