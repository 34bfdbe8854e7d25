// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/ZipArchive.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

namespace velquin {
namespace {

// Signatures and fixed record sizes of the ZIP format. The end record is 22 bytes before its
// comment, and that comment holds at most 65535 bytes.
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint64_t kEndRecordSize = 22;
constexpr std::uint64_t kCentralHeaderSize = 46;
constexpr std::uint64_t kLocalHeaderSize = 30;
constexpr std::uint64_t kMaxCommentSize = 65535;

// Reads a little-endian value. The caller must ensure the bytes are in range.
std::uint16_t readUInt16(std::span<const std::uint8_t> data, std::uint64_t at) {
  return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

std::uint32_t readUInt32(std::span<const std::uint8_t> data, std::uint64_t at) {
  return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
         (static_cast<std::uint32_t>(data[at + 2]) << 16) |
         (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

// Names are read as UTF-8, whatever the entry's flags say.
std::string decodeName(std::span<const std::uint8_t> bytes) {
  const QString name = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<qsizetype>(bytes.size()));
  return name.toStdString();
}

// start + length when both are non-negative and the sum stays within `limit`.
bool fitsWithin(std::int64_t start, std::int64_t length, std::uint64_t limit,
                std::uint64_t& end) {
  // For example, start 100 and length 30 with limit 120 give end 130, which fails. Negative inputs
  // fail before they are cast to unsigned.
  if (start < 0 || length < 0) {
    return false;
  }
  if (__builtin_add_overflow(static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(length),
                             &end)) {
    return false;
  }
  return end <= limit;
}

std::vector<std::uint8_t> inflateRaw(std::span<const std::uint8_t> input,
                                     std::int64_t uncompressedSize) {
  std::vector<std::uint8_t> output(static_cast<std::size_t>(uncompressedSize));
  z_stream stream{};
  // A window of -15 selects raw deflate data without a zlib header, as ZIP stores it.
  if (inflateInit2(&stream, -15) != Z_OK) {
    throw ZipError::corrupt("inflate");
  }
  stream.next_out = output.data();
  // The output is sized to exactly the declared uncompressed size. Inflation stops when that is
  // full.
  stream.avail_out = static_cast<uInt>(output.size());
  // zlib counts input in 32-bit units; larger inputs are fed in pieces until the
  // output is full, the stream ends or no further progress is made.
  const std::uint8_t* next = input.data();
  std::size_t remaining = input.size();
  for (;;) {
    const std::size_t chunk = std::min<std::size_t>(remaining, std::numeric_limits<uInt>::max());
    stream.next_in = const_cast<Bytef*>(next);
    stream.avail_in = static_cast<uInt>(chunk);
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t consumed = chunk - stream.avail_in;
    next += consumed;
    remaining -= consumed;
    if ((status != Z_OK && status != Z_BUF_ERROR) || stream.avail_out == 0 || remaining == 0 ||
        consumed == 0) {
      break;
    }
  }
  // Output shorter than the declared size counts as corrupt.
  const bool complete = stream.total_out == output.size();
  inflateEnd(&stream);
  if (!complete) {
    throw ZipError::corrupt("inflate");
  }
  return output;
}

// Holds `size` bytes of the archive's shared budget until released or kept.
class BudgetReservation {
 public:
  BudgetReservation(std::atomic<std::int64_t>& counter, std::int64_t size)
      : counter_(counter), size_(size) {
    // Adds first and checks afterwards, so concurrent reservations each see the others. One that
    // goes over the total takes its share back before throwing.
    const std::int64_t before = counter_.fetch_add(size_);
    if (before + size_ > ZipArchive::kMaxTotalSize) {
      counter_.fetch_sub(size_);
      throw ZipError::unsupported("size limit");
    }
  }
  ~BudgetReservation() {
    // Without keep(), for example when inflation throws, the reserved bytes go back to the budget.
    if (!kept_) {
      counter_.fetch_sub(size_);
    }
  }
  BudgetReservation(const BudgetReservation&) = delete;
  BudgetReservation& operator=(const BudgetReservation&) = delete;

  void keep() { kept_ = true; }

 private:
  std::atomic<std::int64_t>& counter_;
  std::int64_t size_;
  bool kept_ = false;
};

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path) {
  const auto fail = [&path](int error) {
    throw std::filesystem::filesystem_error("cannot read ZIP archive", path,
                                            std::error_code(error, std::generic_category()));
  };
  // O_CLOEXEC keeps the descriptor from leaking into child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail(errno);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    fail(error);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    fail(EISDIR);
  }
  // The size is checked before the buffer is allocated, so an oversized file is refused without
  // reading it.
  if (info.st_size > ZipArchive::kMaxArchiveFileSize) {
    ::close(fd);
    throw ZipError::unsupported("size limit");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (count < 0) {
      // A read interrupted by a signal is simply retried.
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      ::close(fd);
      fail(error);
    }
    if (count == 0) {
      bytes.resize(filled);  // the file shrank while being read
      break;
    }
    filled += static_cast<std::size_t>(count);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

ZipArchive ZipArchive::open(const std::filesystem::path& path) {
  return ZipArchive(readWholeFile(path));
}

ZipArchive::ZipArchive(std::vector<std::uint8_t> data) {
  auto storage = std::make_shared<Storage>();
  storage->bytes = std::move(data);
  // Entries are parsed from the bytes after they are moved into the shared storage. Moving a
  // vector keeps its buffer, so the span stays valid. Copies of the archive share this storage and
  // its returned-bytes budget.
  entries_ = parse(storage->bytes);
  storage_ = std::move(storage);
}

std::span<const std::uint8_t> ZipArchive::data() const { return storage_->bytes; }

std::vector<ZipArchive::Entry> ZipArchive::parse(std::span<const std::uint8_t> data) {
  const std::uint64_t size = data.size();
  if (size < kEndRecordSize) {
    throw ZipError::notAZip();
  }
  // The end record must start within 22 + 65535 bytes of the end, so the scan stops there.
  const std::uint64_t lowest =
      size > kEndRecordSize + kMaxCommentSize ? size - kEndRecordSize - kMaxCommentSize : 0;
  std::optional<std::uint64_t> end;
  // Walks backwards from the last place a whole end record fits. For a 100-byte archive, that is
  // offsets 78 down to 0, and the record nearest the end wins.
  for (std::uint64_t at = size - kEndRecordSize + 1; at-- > lowest;) {
    if (readUInt32(data, at) == kEndSignature) {
      end = at;
      break;
    }
  }
  if (!end) {
    throw ZipError::notAZip();
  }
  // Offset 10 holds the total entry count and offset 16 the directory's start. All-ones values
  // there mean the real values are in ZIP64 records.
  const std::uint16_t count = readUInt16(data, *end + 10);
  const std::uint32_t directoryOffset = readUInt32(data, *end + 16);
  if (count == 0xFFFF || directoryOffset == 0xFFFFFFFF) {
    throw ZipError::unsupported("ZIP64");
  }
  std::vector<Entry> entries;
  entries.reserve(count);
  std::uint64_t at = directoryOffset;
  for (std::uint16_t index = 0; index < count; ++index) {
    // Each header is checked to fit entirely before any of its fields are read.
    if (size < kCentralHeaderSize || at > size - kCentralHeaderSize ||
        readUInt32(data, at) != kCentralSignature) {
      throw ZipError::corrupt("central directory");
    }
    const std::uint16_t nameLength = readUInt16(data, at + 28);
    const std::uint16_t extraLength = readUInt16(data, at + 30);
    const std::uint16_t commentLength = readUInt16(data, at + 32);
    // The name must fit in the bytes after the fixed header. The extra and comment lengths are
    // only used to step to the next record.
    if (size - at - kCentralHeaderSize < nameLength) {
      throw ZipError::corrupt("entry name");
    }
    Entry entry;
    entry.name = decodeName(data.subspan(at + kCentralHeaderSize, nameLength));
    entry.method = readUInt16(data, at + 10);
    entry.crc32 = readUInt32(data, at + 16);
    entry.compressedSize = readUInt32(data, at + 20);
    entry.uncompressedSize = readUInt32(data, at + 24);
    // Method, CRC, sizes and local-header offset are taken from the central record. Offsets 28 to
    // 32 gave the three variable lengths.
    entry.localHeaderOffset = readUInt32(data, at + 42);
    entries.push_back(std::move(entry));
    at += kCentralHeaderSize + nameLength + extraLength + commentLength;
  }
  return entries;
}

std::vector<std::uint8_t> ZipArchive::entryData(const Entry& entry) const {
  const std::span<const std::uint8_t> bytes = data();
  const std::uint64_t size = bytes.size();
  std::uint64_t headerEnd = 0;
  if (!fitsWithin(entry.localHeaderOffset, kLocalHeaderSize, size, headerEnd) ||
      readUInt32(bytes, static_cast<std::uint64_t>(entry.localHeaderOffset)) != kLocalSignature) {
    throw ZipError::corrupt("local header of " + entry.name);
  }
  const std::uint64_t header = static_cast<std::uint64_t>(entry.localHeaderOffset);
  // The data starts after the local header's own name and extra lengths, read at offsets 26 and
  // 28, which may differ from those in the central record.
  const std::uint64_t start =
      headerEnd + readUInt16(bytes, header + 26) + readUInt16(bytes, header + 28);
  std::uint64_t end = 0;
  if (!fitsWithin(static_cast<std::int64_t>(start), entry.compressedSize, size, end)) {
    throw ZipError::corrupt("data of " + entry.name);
  }
  const std::span<const std::uint8_t> stored = bytes.subspan(start, end - start);
  if (entry.method != 0 && entry.method != 8) {
    throw ZipError::unsupported("compression method " + std::to_string(entry.method));
  }
  // Stored entries come back as they are, so their result size is the compressed size.
  const std::int64_t resultSize = entry.method == 0 ? entry.compressedSize : entry.uncompressedSize;
  if (resultSize < 0 || resultSize > kMaxEntrySize) {
    throw ZipError::unsupported("size limit");
  }
  // Limits how much larger inflated output may be than its input, before any memory is reserved or
  // allocated.
  if (entry.method == 8 && resultSize > kMaxDeflateRatio * entry.compressedSize + kDeflateSlack) {
    throw ZipError::corrupt("inflate");
  }
  BudgetReservation reservation(storage_->bytesReturned, resultSize);
  std::vector<std::uint8_t> result;
  if (entry.method == 0) {
    result.assign(stored.begin(), stored.end());
  } else if (resultSize > 0) {
    result = inflateRaw(stored, resultSize);
  }
  // Only a successful read keeps its share, so bytesReturned grows by what was actually handed
  // out.
  reservation.keep();
  return result;
}

std::optional<ZipArchive::Entry> ZipArchive::entryNamed(std::string_view name) const {
  // A linear search; with duplicate names, the first entry in directory order is returned.
  for (const Entry& entry : entries_) {
    if (entry.name == name) {
      return entry;
    }
  }
  return std::nullopt;
}

// A missing name gives nothing. A present but damaged or oversized entry throws from entryData.
std::optional<std::vector<std::uint8_t>> ZipArchive::dataNamed(std::string_view name) const {
  const std::optional<Entry> entry = entryNamed(name);
  if (!entry) {
    return std::nullopt;
  }
  return entryData(*entry);
}

}  // namespace velquin
