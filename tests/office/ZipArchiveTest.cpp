// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/ZipArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <random>

#include "ZipTestSupport.h"

namespace velquin {
namespace {

using ziptest::Bytes;
using ziptest::bytesOf;
using ziptest::CentralRecord;
using ziptest::TempFolder;

// windowBits -15 produces raw DEFLATE, with no zlib header or checksum, which is the form ZIP
// stores. The buffer is sized by deflateBound so one Z_FINISH call can finish, then trimmed to
// total_out.
Bytes rawDeflate(const Bytes& input) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes output(deflateBound(&stream, input.size()));
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = output.data();
  stream.avail_out = static_cast<uInt>(output.size());
  deflate(&stream, Z_FINISH);
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return output;
}

// One-entry archive made by hand: the local header carries `localName` and
// `localExtra`, the central directory `record` (its offset filled in).
Bytes singleEntryArchive(CentralRecord record, const Bytes& data,
                         const std::string& localName, const std::string& localExtra = {}) {
  Bytes archive;
  // The one local header starts the archive, so its offset is 0.
  record.localHeaderOffset = 0;
  ziptest::appendLocal(archive, localName, localExtra, record.method, data);
  // The central directory begins right after the local header and its data.
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  ziptest::appendCentral(archive, record);
  // Writes the entry count (1), the directory size and the directory offset.
  ziptest::appendEnd(archive, 1, static_cast<std::uint32_t>(archive.size() - directoryOffset),
                     directoryOffset);
  return archive;
}

// Writes every file as a stored (method 0) local header plus data, in order. It then writes
// central records pointing at each recorded local offset, and finally the end record.
Bytes storedArchive(const std::vector<std::pair<std::string, Bytes>>& files) {
  Bytes archive;
  std::vector<CentralRecord> records;
  for (const auto& [name, data] : files) {
    CentralRecord record;
    record.name = name;
    // A stored entry is not compressed, so both sizes equal the data length.
    record.compressedSize = record.uncompressedSize = static_cast<std::uint32_t>(data.size());
    record.localHeaderOffset = static_cast<std::uint32_t>(archive.size());
    records.push_back(record);
    ziptest::appendLocal(archive, name, {}, 0, data);
  }
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  for (const CentralRecord& record : records) {
    ziptest::appendCentral(archive, record);
  }
  ziptest::appendEnd(archive, static_cast<std::uint16_t>(records.size()),
                     static_cast<std::uint32_t>(archive.size() - directoryOffset),
                     directoryOffset);
  return archive;
}

std::string text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Returns the ZipError that parsing throws, or nullopt when parsing succeeds. Other exception
// types propagate.
std::optional<ZipError> parseError(const Bytes& archive) {
  try {
    ZipArchive::parse(archive);
  } catch (const ZipError& error) {
    return error;
  }
  return std::nullopt;
}

// Both construction and reading one entry run inside the try, so a ZipError from either stage is
// returned.
std::optional<ZipError> readError(const Bytes& archive, std::size_t index = 0) {
  try {
    const ZipArchive zip(archive);
    zip.entryData(zip.entries().at(index));
  } catch (const ZipError& error) {
    return error;
  }
  return std::nullopt;
}

TEST(ZipArchiveParse, FindsTheEndRecordOrRefuses) {
  Bytes empty;
  // The end record alone is 22 bytes and makes an archive with no entries.
  ziptest::appendEnd(empty, 0, 0, 0);
  ASSERT_EQ(empty.size(), 22u);
  EXPECT_TRUE(ZipArchive::parse(empty).empty());

  Bytes zeroEntriesOutside;
  // A directory offset far past the file is still accepted when the entry count is 0.
  ziptest::appendEnd(zeroEntriesOutside, 0, 0, 0x7FFFFFF0);
  EXPECT_TRUE(ZipArchive::parse(zeroEntriesOutside).empty());

  Bytes tooShort(empty.begin(), empty.end() - 1);
  Bytes zip64Count;
  ziptest::appendEnd(zip64Count, 0xFFFF, 0, 0);
  Bytes zip64Offset;
  ziptest::appendEnd(zip64Offset, 1, 0, 0xFFFFFFFF);
  Bytes garbageAfterEnd = empty;
  // 65,536 trailing bytes are more than a comment can hold (at most 65,535), so the end record
  // lies beyond the backward search.
  garbageAfterEnd.resize(empty.size() + 65536, 0x41);

  struct Case {
    const char* label;
    Bytes archive;
    ZipError expected;
  };
  // 21 bytes cannot hold an end record, and 100 bytes of 0x50 never form its signature. A count of
  // 0xFFFF or an offset of 0xFFFFFFFF is reported as unsupported ZIP64, not as corrupt.
  const std::vector<Case> cases{
      {"21 bytes", tooShort, ZipError::notAZip()},
      {"no signature", Bytes(100, 0x50), ZipError::notAZip()},
      {"65,536 bytes after the end record", garbageAfterEnd, ZipError::notAZip()},
      {"count 0xFFFF", zip64Count, ZipError::unsupported("ZIP64")},
      {"offset 0xFFFFFFFF", zip64Offset, ZipError::unsupported("ZIP64")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseError(c.archive), c.expected) << c.label;
  }
}

TEST(ZipArchiveParse, ReportsBrokenCentralDirectories) {
  Bytes twoOfThree = storedArchive({{"a", bytesOf("1")}, {"b", bytesOf("2")}});
  // Byte 10 of the end record is the total entry count. Raising it to 3 over two real headers runs
  // the directory walk off its end.
  twoOfThree[twoOfThree.size() - 22 + 10] = 3;

  Bytes wrongSignature = storedArchive({{"a", bytesOf("1")}});
  // Bytes 16 to 19 of the end record hold the central directory offset. The next line then breaks
  // the third signature byte of the first central header.
  const std::uint32_t directory = ziptest::get32(wrongSignature, wrongSignature.size() - 22 + 16);
  wrongSignature[directory + 2] = 9;

  // The end record claims one header that starts 10 bytes before the end record.
  Bytes cutHeader(10, 0);
  ziptest::appendEnd(cutHeader, 1, 0, 0);

  // A header whose name (length 200) runs into and past the end record.
  Bytes nameTooLong;
  CentralRecord longName;
  longName.name = "x";
  ziptest::appendCentral(nameTooLong, longName);
  // Byte 28 of a central header is the low byte of the name length. Setting it to 200 against a
  // 1-byte name makes the name run past the data.
  nameTooLong[28] = 200;
  // 47 is the 46-byte fixed central header plus the 1-byte name.
  ziptest::appendEnd(nameTooLong, 1, 47, 0);

  struct Case {
    const char* label;
    Bytes archive;
    ZipError expected;
  };
  const std::vector<Case> cases{
      {"count 3, two headers", twoOfThree, ZipError::corrupt("central directory")},
      {"wrong signature", wrongSignature, ZipError::corrupt("central directory")},
      {"header cut off", cutHeader, ZipError::corrupt("central directory")},
      {"name past the end", nameTooLong, ZipError::corrupt("entry name")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseError(c.archive), c.expected) << c.label;
  }
}

TEST(ZipArchiveParse, ReadsAMaximalCommentAndPrefersTheLastEndRecord) {
  TempFolder folder;
  ziptest::writeBytes(folder / "a.txt", bytesOf("alpha"));
  // zip stores comment lines with CR LF endings: 655 lines of 98 + 2 bytes and a
  // last line of 35 bytes make exactly 65,535.
  std::string comment;
  for (int line = 0; line < 655; ++line) {
    comment += std::string(98, 'c') + "\n";
  }
  comment += std::string(35, 'd');
  ziptest::writeBytes(folder / "comment", bytesOf(comment));
  // -X leaves out extra file attributes, and -z reads the archive comment from standard input.
  ASSERT_EQ(ziptest::run("cd " + ziptest::quoted(folder.path()) +
                         " && zip -q -X out.zip a.txt && zip -q -z out.zip < comment"),
            0);
  Bytes withComment = ziptest::readBytes(folder / "out.zip");
  // The comment length sits in the 2 bytes just before the comment.
  ASSERT_EQ(ziptest::get16(withComment, withComment.size() - 65535 - 2), 65535);
  ASSERT_EQ(withComment.back(), 'd');
  // Even with the maximal comment, the end record is found and the single entry reads back.
  const ZipArchive archive(withComment);
  ASSERT_EQ(archive.entries().size(), 1u);
  EXPECT_EQ(text(*archive.dataNamed("a.txt")), "alpha");

  Bytes oneByteMore = withComment;
  // One more byte puts the end record 65,536 bytes from the end, outside the search, so the file
  // is no ZIP.
  oneByteMore.push_back('c');
  EXPECT_EQ(parseError(oneByteMore), ZipError::notAZip());

  // An end record inside the comment lies nearer the end, so it is the one used.
  Bytes fake;
  ziptest::appendEnd(fake, 0, 0, 0);
  Bytes nested = storedArchive({{"a", bytesOf("1")}});
  // Sets the real record's comment length to 22 + 3 = 25. "xyz" and the fake record then become
  // its comment, and scanning back from the end finds the fake first, which has no entries.
  nested[nested.size() - 2] = static_cast<std::uint8_t>(fake.size() + 3);
  nested.insert(nested.end(), {'x', 'y', 'z'});
  nested.insert(nested.end(), fake.begin(), fake.end());
  EXPECT_TRUE(ZipArchive::parse(nested).empty());
}

TEST(ZipArchiveRead, ReadsArchivesOfZipAndPython) {
  TempFolder folder;
  // The fixed seed makes the noise reproducible. Random bytes compress poorly while the 20,000
  // repeated bytes compress well, and the empty file covers zero-length entries.
  std::mt19937 random(7);
  Bytes noise(5000);
  for (auto& byte : noise) {
    byte = static_cast<std::uint8_t>(random());
  }
  const Bytes repeated = bytesOf(std::string(20000, 'r') + "end");
  ziptest::writeBytes(folder / "noise.bin", noise);
  ziptest::writeBytes(folder / "repeated.txt", repeated);
  ziptest::writeBytes(folder / "empty", {});
  ASSERT_EQ(ziptest::run("cd " + ziptest::quoted(folder.path()) +
                         " && zip -q -X zip.zip noise.bin repeated.txt empty"),
            0);
  // Python writes stored and deflated archives. Writing through a stream that reports it cannot
  // seek keeps sizes out of the local headers and places them in data descriptors after the data.
  const std::string python = R"(
import io, sys, zipfile
class Unseekable(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def seekable(self): return False
    def write(self, b): return self.f.write(b)
noise = open(sys.argv[1] + '/noise.bin', 'rb').read()
repeated = open(sys.argv[1] + '/repeated.txt', 'rb').read()
for name, method in (('stored.zip', zipfile.ZIP_STORED), ('deflated.zip', zipfile.ZIP_DEFLATED)):
    with zipfile.ZipFile(sys.argv[1] + '/' + name, 'w', method) as z:
        z.writestr('noise.bin', noise); z.writestr('repeated.txt', repeated); z.writestr('empty', b'')
with open(sys.argv[1] + '/descriptors.zip', 'wb') as raw:
    with zipfile.ZipFile(Unseekable(raw), 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in (('noise.bin', noise), ('repeated.txt', repeated), ('empty', b'')):
            with z.open(name, 'w') as entry: entry.write(data)
)";
  ASSERT_EQ(ziptest::runPython(folder, python, ziptest::quoted(folder.path())), 0);

  for (const char* name : {"zip.zip", "stored.zip", "deflated.zip", "descriptors.zip"}) {
    SCOPED_TRACE(name);
    const ZipArchive archive = ZipArchive::open(folder / name);
    ASSERT_EQ(archive.entries().size(), 3u);
    // Entries keep archive order, so noise.bin, named first in every writer, comes first.
    EXPECT_EQ(archive.entries()[0].name, "noise.bin");
    EXPECT_EQ(*archive.dataNamed("noise.bin"), noise);
    EXPECT_EQ(*archive.dataNamed("repeated.txt"), repeated);
    EXPECT_TRUE(archive.dataNamed("empty")->empty());
    EXPECT_FALSE(archive.dataNamed("missing").has_value());
    // The stored CRC must equal zlib's crc32 of the content.
    EXPECT_EQ(archive.entryNamed("repeated.txt")->crc32,
              ::crc32(0, repeated.data(), static_cast<uInt>(repeated.size())));
  }
  const Bytes descriptors = ziptest::readBytes(folder / "descriptors.zip");
  // The general purpose flags sit at offset 6 of the first local header. Bit 0x0008 marks data
  // descriptors, which confirms this archive exercises that path.
  EXPECT_NE(ziptest::get16(descriptors, 6) & 0x0008, 0) << "entries carry data descriptors";
  // Method 8 is DEFLATE.
  EXPECT_EQ(ZipArchive::open(folder / "deflated.zip").entryNamed("repeated.txt")->method, 8);
}

// File-system errors pass through as std::filesystem::filesystem_error, for a missing file or a
// directory. A readable file that is no archive throws ZipError.
TEST(ZipArchiveRead, OpenPassesOnFileErrors) {
  TempFolder folder;
  EXPECT_THROW(ZipArchive::open(folder / "missing.zip"), std::filesystem::filesystem_error);
  EXPECT_THROW(ZipArchive::open(folder.path()), std::filesystem::filesystem_error);
  ziptest::writeBytes(folder / "text.zip", bytesOf("not an archive at all, just some words"));
  EXPECT_THROW(ZipArchive::open(folder / "text.zip"), ZipError);
}

TEST(ZipArchiveRead, EntryEdgeCases) {
  const Bytes payload = bytesOf(std::string(300, 'p') + "tail");
  const Bytes deflated = rawDeflate(payload);

  CentralRecord method12{"m12.bin", 12, 0, 4, 4, 0, {}, {}};
  CentralRecord wrongCrc{"crc.txt", 0, 0xDEADBEEF, 4, 4, 0, {}, {}};
  CentralRecord deflatedRecord{"d.txt", 8, 0,
                               static_cast<std::uint32_t>(deflated.size()),
                               static_cast<std::uint32_t>(payload.size()), 0, {}, {}};
  CentralRecord declaredLarger = deflatedRecord;
  declaredLarger.uncompressedSize += 1;
  CentralRecord declaredSmaller = deflatedRecord;
  declaredSmaller.uncompressedSize = 100;
  CentralRecord zeroSize = deflatedRecord;
  zeroSize.uncompressedSize = 0;
  // Four 0xFF bytes declared as a deflated entry.
  CentralRecord garbageStream{"g", 8, 0, 4, 4, 0, {}, {}};
  CentralRecord centralLengths = deflatedRecord;
  // Central extra bytes differ in length from the local ones. The "local lengths decide" case also
  // gives the local header a longer name, so data is found only by the local name and extra
  // lengths.
  centralLengths.extra = "central-extra";

  struct Case {
    const char* label;
    Bytes archive;
    std::optional<std::string> expected;  // the bytes read, or nothing when it throws
    std::optional<ZipError> error;
  };
  // A wrong CRC is not checked on read. A stream ending before the declared size is corrupt, while
  // a larger stream is cut at the declared 100 bytes without error. A declared size of 0 reads as
  // empty, and an unknown method is unsupported.
  const std::vector<Case> cases{
      {"method 12", singleEntryArchive(method12, bytesOf("abcd"), "m12.bin"), std::nullopt,
       ZipError::unsupported("compression method 12")},
      {"stored, wrong CRC", singleEntryArchive(wrongCrc, bytesOf("abcd"), "crc.txt"), "abcd",
       std::nullopt},
      {"deflated", singleEntryArchive(deflatedRecord, deflated, "d.txt"), text(payload),
       std::nullopt},
      {"stream ends early", singleEntryArchive(declaredLarger, deflated, "d.txt"), std::nullopt,
       ZipError::corrupt("inflate")},
      {"stream cut at the declared size", singleEntryArchive(declaredSmaller, deflated, "d.txt"),
       std::string(100, 'p'), std::nullopt},
      {"uncompressed size 0", singleEntryArchive(zeroSize, deflated, "d.txt"), "", std::nullopt},
      {"not a deflate stream", singleEntryArchive(garbageStream, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, "g"),
       std::nullopt, ZipError::corrupt("inflate")},
      {"local lengths decide", singleEntryArchive(centralLengths, deflated, "d.txt.local", "LX"),
       text(payload), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ZipArchive archive(c.archive);
    // Every case parses to one entry. Failures appear only when its data is read.
    ASSERT_EQ(archive.entries().size(), 1u);
    if (c.expected) {
      EXPECT_EQ(text(archive.entryData(archive.entries()[0])), *c.expected);
    } else {
      EXPECT_EQ(readError(c.archive), c.error);
    }
  }
}

// The entry is copied and its fields forced, so entryData must check offset and size itself, not
// rely on parsing. Each error names the entry.
TEST(ZipArchiveRead, BadOffsetsNameTheEntry) {
  Bytes archive = storedArchive({{"first", bytesOf("11111")}, {"second", bytesOf("22")}});
  const ZipArchive zip(archive);
  ZipArchive::Entry entry = zip.entries()[1];

  struct Case {
    const char* label;
    std::int64_t offset;
    std::int64_t compressedSize;
    ZipError expected;
  };
  // archive.size() - 10 leaves no room for a local header, and offset 1 misses its signature.
  // Negative and INT64_MAX offsets are refused the same way. Sizes of 100000 and INT64_MAX - 3 run
  // past the data, and the second must not wrap when added to the offset.
  const std::vector<Case> cases{
      {"offset at the end", static_cast<std::int64_t>(archive.size()) - 10, 2,
       ZipError::corrupt("local header of second")},
      {"offset not at a header", 1, 2, ZipError::corrupt("local header of second")},
      {"negative offset", -5, 2, ZipError::corrupt("local header of second")},
      {"offset beyond 2^63", INT64_MAX, 2, ZipError::corrupt("local header of second")},
      {"data past the end", entry.localHeaderOffset, 100000, ZipError::corrupt("data of second")},
      {"size near 2^63", entry.localHeaderOffset, INT64_MAX - 3,
       ZipError::corrupt("data of second")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZipArchive::Entry changed = entry;
    changed.localHeaderOffset = c.offset;
    changed.compressedSize = c.compressedSize;
    try {
      zip.entryData(changed);
      ADD_FAILURE() << "no error";
    } catch (const ZipError& error) {
      EXPECT_EQ(error, c.expected);
    }
  }
}

// Both dup.txt entries are kept in archive order, and lookups by name return the first. Names are
// checked as exact bytes.
TEST(ZipArchiveRead, NamesAndDuplicates) {
  const Bytes archive = storedArchive({{"dup.txt", bytesOf("first")},
                                       {std::string("bad\xFF\xFEname", 9), bytesOf("odd")},
                                       {"dup.txt", bytesOf("second")},
                                       {"Caf\xC3\xA9.xml", bytesOf("utf8")}});
  const ZipArchive zip(archive);
  ASSERT_EQ(zip.entries().size(), 4u);
  EXPECT_EQ(zip.entries()[0].name, "dup.txt");
  EXPECT_EQ(zip.entries()[2].name, "dup.txt");
  EXPECT_EQ(text(*zip.dataNamed("dup.txt")), "first");
  EXPECT_EQ(zip.entryNamed("dup.txt"), zip.entries()[0]);

  // Invalid UTF-8 bytes in a name become U+FFFD. The raw bytes no longer find the entry, but the
  // replaced name does.
  const std::string replaced = zip.entries()[1].name;
  EXPECT_EQ(replaced.find('\xFF'), std::string::npos);
  EXPECT_NE(replaced.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD in UTF-8";
  EXPECT_FALSE(zip.entryNamed(std::string("bad\xFF\xFEname", 9)).has_value());
  EXPECT_EQ(text(*zip.dataNamed(replaced)), "odd");

  EXPECT_EQ(text(*zip.dataNamed("Caf\xC3\xA9.xml")), "utf8");
  // Lookup is case-sensitive, so a lowercase c does not match.
  EXPECT_FALSE(zip.entryNamed("caf\xC3\xA9.xml").has_value());
}

TEST(ZipArchiveRead, RefusesImpossibleExpansionAtOnce) {
  // A declared size of 0xFFFFFFFF is refused as a size limit before any inflating.
  CentralRecord bomb{"bomb", 8, 0, 100, 0xFFFFFFFF, 0, {}, {}};
  const Bytes archive = singleEntryArchive(bomb, Bytes(100, 0), "bomb");
  EXPECT_EQ(readError(archive), ZipError::unsupported("size limit"));

  // Just over DEFLATE's largest possible expansion of 100 bytes.
  CentralRecord overRatio{"r", 8, 0, 100, 1032 * 100 + 1025, 0, {}, {}};
  // Past that ratio, the declared size is reported as a corrupt stream rather than as a size
  // limit.
  EXPECT_EQ(readError(singleEntryArchive(overRatio, Bytes(100, 0), "r")),
            ZipError::corrupt("inflate"));
}

}  // namespace
}  // namespace velquin
