// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's size limits, run in a child process whose address space is limited
// to 1.5 GiB: a refused entry must be refused before anything large is allocated.
#include "library/office/ZipArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "ZipTestSupport.h"

namespace velquin {
namespace {

using ziptest::Bytes;
using ziptest::CentralRecord;

constexpr std::uint64_t kAddressLimit = std::uint64_t{3} << 29;  // 1.5 GiB
constexpr std::uint32_t kMiB = 1u << 20;

// A raw DEFLATE stream of `mebibytes` MiB of zeros, built from one flushed block of
// 1 MiB repeated (a full flush makes every block independent of the others) and an
// empty final block.
Bytes deflatedZeros(std::uint32_t mebibytes) {
  const Bytes zeros(kMiB, 0);
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes block(deflateBound(&stream, zeros.size()) + 64);
  stream.next_in = const_cast<Bytef*>(zeros.data());
  stream.avail_in = static_cast<uInt>(zeros.size());
  stream.next_out = block.data();
  stream.avail_out = static_cast<uInt>(block.size());
  deflate(&stream, Z_FULL_FLUSH);
  block.resize(stream.total_out);
  deflateEnd(&stream);
  Bytes result;
  result.reserve(block.size() * mebibytes + 2);
  for (std::uint32_t i = 0; i < mebibytes; ++i) {
    result.insert(result.end(), block.begin(), block.end());
  }
  result.push_back(0x03);  // final fixed-Huffman block holding only end-of-block
  result.push_back(0x00);
  return result;
}

// One local header with `data`, and `copies` central entries all pointing at it.
Bytes overlappingArchive(const Bytes& data, std::uint32_t uncompressedSize, int copies) {
  Bytes archive;
  ziptest::appendLocal(archive, "zeros", {}, 8, data);
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  for (int i = 0; i < copies; ++i) {
    CentralRecord record;
    record.name = "zeros";
    record.method = 8;
    record.compressedSize = static_cast<std::uint32_t>(data.size());
    record.uncompressedSize = uncompressedSize;
    ziptest::appendCentral(archive, record);
  }
  ziptest::appendEnd(archive, static_cast<std::uint16_t>(copies),
                     static_cast<std::uint32_t>(archive.size() - directoryOffset),
                     directoryOffset);
  return archive;
}

// Exit codes of the child: which read failed, and how.
constexpr int kAllRead = 0;
constexpr int kSizeLimitBase = 10;  // + index of the refused read
constexpr int kOtherError = 90;

int readAllEntries(const Bytes& archive) {
  try {
    const ZipArchive zip(archive);
    for (std::size_t i = 0; i < zip.entries().size(); ++i) {
      try {
        const std::vector<std::uint8_t> bytes = zip.entryData(zip.entries()[i]);
        if (bytes.size() != static_cast<std::size_t>(zip.entries()[i].uncompressedSize)) {
          return kOtherError;
        }
      } catch (const ZipError& error) {
        return error == ZipError::unsupported("size limit") ? kSizeLimitBase + static_cast<int>(i)
                                                            : kOtherError;
      }
    }
  } catch (...) {
    return kOtherError;
  }
  return kAllRead;
}

TEST(ZipLimits, RefusesOversizedEntriesBeforeAllocating) {
  const Bytes tiny(100, 0);
  CentralRecord declared{"huge", 8, 0, 100, 0xFFFFFFFF, 0, {}, {}};
  Bytes hugeDeclaration;
  ziptest::appendLocal(hugeDeclaration, "huge", {}, 8, tiny);
  const auto offset = static_cast<std::uint32_t>(hugeDeclaration.size());
  ziptest::appendCentral(hugeDeclaration, declared);
  ziptest::appendEnd(hugeDeclaration, 1, static_cast<std::uint32_t>(hugeDeclaration.size() - offset),
                     offset);

  const Bytes real600 = overlappingArchive(deflatedZeros(600), 600 * kMiB, 1);
  const Bytes real1 = overlappingArchive(deflatedZeros(1), kMiB, 1);

  struct Case {
    const char* label;
    const Bytes& archive;
    int expected;
  };
  for (const Case& c : {Case{"4 GiB - 1 declared over 100 bytes", hugeDeclaration, kSizeLimitBase},
                        Case{"600 MiB of zeros", real600, kSizeLimitBase},
                        Case{"1 MiB of zeros", real1, kAllRead}}) {
    EXPECT_EQ(ziptest::runInLimitedChild(kAddressLimit, [&] { return readAllEntries(c.archive); }),
              c.expected)
        << c.label;
  }
}

TEST(ZipLimits, OneArchiveReturnsAtMostTwoGibibytes) {
  const Bytes archive = overlappingArchive(deflatedZeros(400), 400 * kMiB, 8);
  // Five reads of 400 MiB fit in 2 GiB; the sixth would not.
  EXPECT_EQ(ziptest::runInLimitedChild(kAddressLimit, [&] { return readAllEntries(archive); }),
            kSizeLimitBase + 5);
}

TEST(ZipLimits, RefusedReadsDoNotUseUpTheBudget) {
  const Bytes archive = overlappingArchive(deflatedZeros(1), kMiB, 1);
  const ZipArchive zip(archive);
  ZipArchive::Entry broken = zip.entries()[0];
  broken.uncompressedSize += 1;  // the stream ends early: corrupt
  for (int i = 0; i < 2100; ++i) {
    ASSERT_THROW(zip.entryData(broken), ZipError);
  }
  EXPECT_EQ(zip.entryData(zip.entries()[0]).size(), kMiB);
}

}  // namespace
}  // namespace velquin
