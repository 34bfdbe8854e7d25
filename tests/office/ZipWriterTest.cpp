// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/ZipWriter.h"

#include <gtest/gtest.h>

#include <random>

#include "ZipTestSupport.h"
#include "library/office/ZipArchive.h"

namespace velquin {
namespace {

using ziptest::Bytes;
using ziptest::bytesOf;
using ziptest::get16;
using ziptest::get32;
using ziptest::TempFolder;

// The bytes are fixed for a given seed, and each byte keeps the low 8 bits of one 32-bit draw.
// Such data does not compress, so the writer stores it.
Bytes randomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (auto& byte : bytes) {
    byte = static_cast<std::uint8_t>(random());
  }
  return bytes;
}

// Returns the ZipError that archiveData throws, or nullopt when writing succeeds; exceptions of
// other types propagate.
std::optional<ZipError> writeError(const ZipWriter& writer) {
  try {
    writer.archiveData();
  } catch (const ZipError& error) {
    return error;
  }
  return std::nullopt;
}

// An archive with no entries is a 22-byte end record: the signature followed by zero counts, zero
// directory size and offset, and no comment.
TEST(ZipWriterFormat, EmptyArchiveIsTheEndRecordAlone) {
  Bytes expected{0x50, 0x4B, 0x05, 0x06};
  expected.resize(22, 0);
  EXPECT_EQ(ZipWriter().archiveData(), expected);
}

TEST(ZipWriterFormat, ChoosesStoredOrDeflatedPerEntry) {
  struct Case {
    const char* label;
    Bytes data;
    std::uint16_t method;
  };
  // The first two cases bracket the threshold: 64 zero bytes stay stored while 65 are deflated,
  // matching what ZipWriter::deflate returns for those inputs.
  const std::vector<Case> cases{
      {"64 zero bytes", Bytes(64, 0), 0},
      {"65 zero bytes", Bytes(65, 0), 8},
      {"random 10,000 bytes", randomBytes(10000, 1), 0},
      {"empty", Bytes{}, 0},
      {"repeated text", bytesOf(std::string(5000, 'a')), 8},
  };
  ZipWriter writer;
  for (const Case& c : cases) {
    writer.add(c.label, c.data);
  }
  const Bytes archive = writer.archiveData();
  const ZipArchive readBack(archive);
  ASSERT_EQ(readBack.entries().size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    const ZipArchive::Entry& entry = readBack.entries()[i];
    EXPECT_EQ(entry.name, cases[i].label);
    EXPECT_EQ(entry.method, cases[i].method);
    // Entry sizes are std::int64_t in the reader, hence the cast of the vector size.
    EXPECT_EQ(entry.uncompressedSize, static_cast<std::int64_t>(cases[i].data.size()));
    if (cases[i].method == 0) {
      EXPECT_EQ(entry.compressedSize, entry.uncompressedSize);
    } else {
      // A deflated entry must come out strictly smaller than its input.
      EXPECT_LT(entry.compressedSize, entry.uncompressedSize);
    }
    EXPECT_EQ(entry.crc32, ZipWriter::crc32(cases[i].data));
    EXPECT_EQ(readBack.entryData(entry), cases[i].data);
  }
  // Index 3 is the empty case; the CRC-32 of no bytes is 0.
  EXPECT_EQ(readBack.entries()[3].crc32, 0u);
}

TEST(ZipWriterFormat, WritesTheFixedHeaderFields) {
  ZipWriter writer;
  // The name holds UTF-8 bytes, and the header checks below expect general-purpose bit 11 (0x0800)
  // set for it.
  const std::string name = "xl/\xC3\xA9t\xC3\xA9.xml";
  writer.add(name, bytesOf(std::string(200, 'z')));
  const Bytes archive = writer.archiveData();

  // Local header.
  EXPECT_EQ(get32(archive, 0), 0x04034B50u);
  // Local header offsets: 4 version needed, 6 flags, 8 method, 10 time, 12 date, 26 name length,
  // 28 extra length, and the name starts at 30.
  EXPECT_EQ(get16(archive, 4), 20);
  EXPECT_EQ(get16(archive, 6), 0x0800);
  EXPECT_EQ(get16(archive, 8), 8);
  EXPECT_EQ(get16(archive, 10), 0);
  EXPECT_EQ(get16(archive, 12), 0x0021);
  EXPECT_EQ(get16(archive, 26), name.size());
  EXPECT_EQ(get16(archive, 28), 0);
  EXPECT_EQ(std::string(archive.begin() + 30, archive.begin() + 30 + name.size()), name);

  // Central header and end record.
  const std::size_t end = archive.size() - 22;
  // The end record is the last 22 bytes because its comment length (end + 20) is 0. The 4 bytes at
  // its offset 16 give where the central directory starts.
  const std::uint32_t directory = get32(archive, end + 16);
  EXPECT_EQ(get32(archive, directory), 0x02014B50u);
  EXPECT_EQ(get16(archive, directory + 4), 20);
  EXPECT_EQ(get16(archive, directory + 6), 20);
  EXPECT_EQ(get16(archive, directory + 8), 0x0800);
  EXPECT_EQ(get16(archive, directory + 12), 0);
  EXPECT_EQ(get16(archive, directory + 14), 0x0021);
  // Central header offsets 30 to 36 are extra length, comment length, start disk and internal
  // attributes. Offset 38 holds the external attributes, and offset 42 the local offset, which is
  // 0 for the only entry.
  for (std::size_t offset : {30u, 32u, 34u, 36u}) {
    EXPECT_EQ(get16(archive, directory + offset), 0) << offset;
  }
  EXPECT_EQ(get32(archive, directory + 38), 0u);
  EXPECT_EQ(get32(archive, directory + 42), 0u);
  EXPECT_EQ(get16(archive, end + 8), 1);
  EXPECT_EQ(get16(archive, end + 10), 1);
  // The directory size is the 46-byte fixed central header plus the name, since there is no extra
  // field or comment.
  EXPECT_EQ(get32(archive, end + 12), 46 + name.size());
  EXPECT_EQ(get16(archive, end + 20), 0);
  EXPECT_EQ(ZipArchive(archive).entries()[0].name, name);
}

TEST(ZipWriterFormat, CrcAndLittleEndianHelpers) {
  // 0xCBF43926 is the standard CRC-32 check value for "123456789".
  EXPECT_EQ(ZipWriter::crc32(bytesOf("123456789")), 0xCBF43926u);
  EXPECT_EQ(ZipWriter::crc32({}), 0u);
  Bytes buffer;
  ZipWriter::appendUInt16(buffer, 0x1234);
  EXPECT_EQ(buffer, (Bytes{0x34, 0x12}));
  EXPECT_FALSE(ZipWriter::deflate(Bytes(64, 0)).has_value());
  EXPECT_FALSE(ZipWriter::deflate(randomBytes(1000, 3)).has_value());
  ASSERT_TRUE(ZipWriter::deflate(Bytes(65, 0)).has_value());
}

TEST(ZipWriterOutput, PassesArchiveToolsAndIsDeterministic) {
  TempFolder folder;
  ZipWriter writer;
  writer.add("[Content_Types].xml", bytesOf("<Types>" + std::string(400, ' ') + "</Types>"));
  writer.add("xl/", {});
  writer.add("xl/media/image1.bin", randomBytes(3000, 9));
  writer.add("docs/r\xC3\xA9sum\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.txt", bytesOf("unicode"));
  writer.add("same", bytesOf("one"));
  writer.add("same", bytesOf("two"));
  writer.add("tiny", bytesOf("t"));

  const Bytes first = writer.archiveData();
  const Bytes second = writer.archiveData();
  EXPECT_EQ(first, second);
  ZipWriter copy;
  // Copying only the public entries into a new writer must reproduce the same bytes, so the output
  // depends on the entries alone and not on when or how often archiveData runs.
  copy.entries = writer.entries;
  EXPECT_EQ(copy.archiveData(), first);

  ziptest::writeBytes(folder / "out.zip", first);
  const std::string path = ziptest::quoted((folder / "out.zip").string());
  // Two independent readers test the archive: unzip -t and Python's zipfile -t must both exit 0.
  EXPECT_EQ(ziptest::run("unzip -t " + path), 0);
  EXPECT_EQ(ziptest::run("python3 -m zipfile -t " + path), 0);
  const std::string listNames = R"(
import sys, zipfile
names = [i.filename for i in zipfile.ZipFile(sys.argv[1]).infolist()]
sys.exit(0 if names == ['[Content_Types].xml', 'xl/', 'xl/media/image1.bin',
                        'docs/r\u00e9sum\u00e9 \u65e5\u672c.txt', 'same', 'same', 'tiny'] else 1)
)";
  EXPECT_EQ(ziptest::runPython(folder, listNames, path), 0);

  const ZipArchive readBack = ZipArchive::open(folder / "out.zip");
  ASSERT_EQ(readBack.entries().size(), writer.entries.size());
  for (std::size_t i = 0; i < writer.entries.size(); ++i) {
    EXPECT_EQ(readBack.entries()[i].name, writer.entries[i].name);
    EXPECT_EQ(readBack.entryData(readBack.entries()[i]), writer.entries[i].data);
  }
}

TEST(ZipWriterLimits, RefusesWhatWouldNeedZip64) {
  ZipWriter tooMany;
  // Default-constructed entries are enough, since the count alone must be refused.
  tooMany.entries.resize(65536);
  ZipWriter allOnesCount;
  allOnesCount.entries.resize(65535);
  ZipWriter longName;
  longName.add(std::string(65536, 'n'), {});
  ZipWriter allOnesName;
  allOnesName.add(std::string(65535, 'n'), {});

  struct Case {
    const char* label;
    const ZipWriter& writer;
  };
  // All-ones values (65,535) are refused as well as values that do not fit in 16 bits.
  for (const Case& c : {Case{"65,536 entries", tooMany}, Case{"65,535 entries", allOnesCount},
                        Case{"65,536-byte name", longName}, Case{"65,535-byte name", allOnesName}}) {
    EXPECT_EQ(writeError(c.writer), ZipError::unsupported("ZIP64")) << c.label;
  }
}

TEST(ZipWriterLimits, LargestPlainArchiveReadsBack) {
  ZipWriter writer;
  for (int i = 0; i < 65534; ++i) {
    writer.add(std::to_string(i), {});
  }
  // 65,534 entries with a 65,534-byte last name sits just below both refused limits; entry names
  // are otherwise their decimal index.
  writer.entries.back().name = std::string(65534, 'n');
  const ZipArchive readBack(writer.archiveData());
  ASSERT_EQ(readBack.entries().size(), 65534u);
  EXPECT_EQ(readBack.entries()[65532].name, "65532");
  EXPECT_EQ(readBack.entries().back().name.size(), 65534u);
}

}  // namespace
}  // namespace velquin
