// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace velquin {
namespace {

// Version 2.0 as major x 10 + minor, written as both the made-by and the needed-to-extract
// version; DEFLATE falls within it.
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kUtf8NameFlag = 0x0800;
constexpr std::uint16_t kDosTime = 0x0000;
// The time and date never change, so the same entries give the same bytes; these are the header's
// 1980-01-01 at midnight in DOS form.
constexpr std::uint16_t kDosDate = 0x0021;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// Entries up to this size are stored without trying compression.
constexpr std::size_t kLargestStoredOnly = 64;
// All-ones values mark ZIP64 records, so the largest plain value is one less.
constexpr std::uint64_t kMaxField16 = 0xFFFE;
constexpr std::uint64_t kMaxField32 = 0xFFFFFFFE;

// ZIP fields are little-endian: the low half goes first, and each half goes low byte first.
void appendUInt32(std::vector<std::uint8_t>& buffer, std::uint32_t value) {
  ZipWriter::appendUInt16(buffer, static_cast<std::uint16_t>(value & 0xFFFF));
  ZipWriter::appendUInt16(buffer, static_cast<std::uint16_t>(value >> 16));
}

void appendBytes(std::vector<std::uint8_t>& buffer, std::span<const std::uint8_t> bytes) {
  buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

// Views the name's bytes without copying; they are written as given, with no UTF-8 check.
std::span<const std::uint8_t> nameBytes(const std::string& name) {
  return {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()};
}

// The value as a 32-bit field; beyond it the archive would need ZIP64.
std::uint32_t field32(std::uint64_t value) {
  if (value > kMaxField32) {
    throw ZipError::unsupported("ZIP64");
  }
  return static_cast<std::uint32_t>(value);
}

std::uint16_t field16(std::uint64_t value) {
  if (value > kMaxField16) {
    throw ZipError::unsupported("ZIP64");
  }
  return static_cast<std::uint16_t>(value);
}

// A raw-DEFLATE compressor, released however the compression ends.
struct Deflation {
  z_stream stream{};
  // Window bits -15 ask zlib for raw DEFLATE with no zlib header or checksum, the form ZIP method
  // 8 holds; ready stays false when setup fails, so the destructor ends only a stream that began.
  bool ready = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;

  Deflation() = default;
  Deflation(const Deflation&) = delete;
  Deflation& operator=(const Deflation&) = delete;
  ~Deflation() {
    if (ready) deflateEnd(&stream);
  }
};

}  // namespace

void ZipWriter::add(std::string name, std::vector<std::uint8_t> data) {
  entries.push_back({std::move(name), std::move(data)});
}

void ZipWriter::appendUInt16(std::vector<std::uint8_t>& buffer, std::uint16_t value) {
  buffer.push_back(static_cast<std::uint8_t>(value & 0xFF));
  buffer.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Seed 0 gives the plain CRC-32 of the bytes; crc32_z takes a size_t length, so large buffers need
// no splitting.
std::uint32_t ZipWriter::crc32(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint32_t>(::crc32_z(0, bytes.data(), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> ZipWriter::deflate(std::span<const std::uint8_t> bytes,
                                                          const StopCheck& stop) {
  // avail_out is a uInt, so an output buffer the size of the input must fit in it.
  if (bytes.size() <= kLargestStoredOnly || bytes.size() > std::numeric_limits<uInt>::max()) {
    return std::nullopt;
  }
  Deflation deflation;
  if (!deflation.ready) return std::nullopt;
  z_stream& stream = deflation.stream;
  // The output space equals the input size, because compressed data that does not fit would not be
  // shorter anyway.
  std::vector<std::uint8_t> output(bytes.size());
  stream.next_out = output.data();
  stream.avail_out = static_cast<uInt>(output.size());
  // The input goes in block after block; the compressor's output does not depend on
  // how its input is cut, so the bytes are those of one call.
  std::size_t offset = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    throwIfStopped(stop);
    // With Z_NO_FLUSH zlib takes the whole block unless the output runs out, and that case already
    // returns, so advancing offset by the block is right; the last block gets Z_FINISH.
    const std::size_t block = std::min(kDeflateBlock, bytes.size() - offset);
    stream.next_in = const_cast<Bytef*>(bytes.data() + offset);
    stream.avail_in = static_cast<uInt>(block);
    offset += block;
    status = ::deflate(&stream, offset == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
    // A full output before the end means the compressed form is no shorter.
    if (stream.avail_out == 0 && status != Z_STREAM_END) return std::nullopt;
  }
  const std::size_t produced = stream.total_out;
  // Refuses a stream that ended badly or did not shrink: for 100 input bytes, 100 output bytes
  // fill the buffer exactly at Z_STREAM_END, pass the loop's check and fail here.
  if (status != Z_STREAM_END || produced == 0 || produced >= bytes.size()) {
    return std::nullopt;
  }
  output.resize(produced);
  return output;
}

std::vector<std::uint8_t> ZipWriter::archiveData(const StopCheck& stop) const {
  // At most 65,534 entries; this is checked first, so too many entries throw before anything is
  // compressed.
  const std::uint16_t count = field16(entries.size());
  std::vector<std::uint8_t> archive;
  std::vector<std::uint8_t> directory;
  for (const Entry& entry : entries) {
    throwIfStopped(stop);
    const std::uint16_t nameLength = field16(entry.name.size());
    const std::uint32_t uncompressedSize = field32(entry.data.size());
    // Taken before the entry's header is appended, so it is the offset of that entry's own local
    // header.
    const std::uint32_t localHeaderOffset = field32(archive.size());
    // The CRC is always of the uncompressed bytes, whichever form is written.
    const std::uint32_t crc = crc32(entry.data);
    const std::optional<std::vector<std::uint8_t>> compressed = deflate(entry.data, stop);
    const std::uint16_t method = compressed ? kDeflated : kStored;
    const std::span<const std::uint8_t> written =
        compressed ? std::span<const std::uint8_t>(*compressed) : std::span(entry.data);
    // The size of what is actually written: the deflated bytes, or the original ones when deflate
    // gives nothing.
    const std::uint32_t compressedSize = field32(written.size());

    // Local file header: signature, version, flags, method, time, date, CRC, both sizes, name
    // length and extra length 0, which make 30 bytes, then the name and the data.
    appendUInt32(archive, 0x04034B50);
    appendUInt16(archive, kVersion);
    appendUInt16(archive, kUtf8NameFlag);
    appendUInt16(archive, method);
    appendUInt16(archive, kDosTime);
    appendUInt16(archive, kDosDate);
    appendUInt32(archive, crc);
    appendUInt32(archive, compressedSize);
    appendUInt32(archive, uncompressedSize);
    appendUInt16(archive, nameLength);
    appendUInt16(archive, 0);
    appendBytes(archive, nameBytes(entry.name));
    appendBytes(archive, written);

    // The central record repeats the local fields, adds the made-by version and the local header's
    // offset, and makes 46 bytes before the name; it is kept apart because the whole directory
    // must follow all entry data.
    appendUInt32(directory, 0x02014B50);
    appendUInt16(directory, kVersion);
    appendUInt16(directory, kVersion);
    appendUInt16(directory, kUtf8NameFlag);
    appendUInt16(directory, method);
    appendUInt16(directory, kDosTime);
    appendUInt16(directory, kDosDate);
    appendUInt32(directory, crc);
    appendUInt32(directory, compressedSize);
    appendUInt32(directory, uncompressedSize);
    appendUInt16(directory, nameLength);
    appendUInt16(directory, 0);  // extra field
    appendUInt16(directory, 0);  // file comment
    appendUInt16(directory, 0);  // disk number start
    appendUInt16(directory, 0);  // internal attributes
    appendUInt32(directory, 0);  // external attributes
    appendUInt32(directory, localHeaderOffset);
    appendBytes(directory, nameBytes(entry.name));
  }
  // Example: one entry "a" of 3 stored bytes takes 34 bytes, so the directory starts at 34 and is
  // 47 bytes long, and the 22-byte end record brings the archive to 103.
  const std::uint32_t directoryOffset = field32(archive.size());
  const std::uint32_t directorySize = field32(directory.size());
  appendBytes(archive, directory);
  // End of central directory record: disk numbers 0, the entry count for this disk and in total,
  // the directory's size and offset, and comment length 0.
  appendUInt32(archive, 0x06054B50);
  appendUInt16(archive, 0);
  appendUInt16(archive, 0);
  appendUInt16(archive, count);
  appendUInt16(archive, count);
  appendUInt32(archive, directorySize);
  appendUInt32(archive, directoryOffset);
  appendUInt16(archive, 0);
  return archive;
}

}  // namespace velquin
