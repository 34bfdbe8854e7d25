// SPDX-License-Identifier: GPL-3.0-or-later
// The compound-file and piece-table readers on containers and Word streams that the
// test assembles byte by byte, so that every structure is known exactly.
#include "library/office/CompoundFile.h"
#include "library/office/DocReader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velquin {
namespace {

// These are the chain terminator and the free-entry marker of the compound-file allocation tables.
constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
constexpr std::uint32_t freeSector = 0xFFFFFFFF;

// Writes the low 16 bits little-endian. The buffer first grows with zero bytes when `at` lies past
// its end, so buffers can be built by writing at any offset.
void put16(std::string& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2, '\0');
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
// Writes the low half first, giving a little-endian 32-bit value.
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

struct ContainerOptions {
  // The sector size as a power of two: 9 gives 512-byte sectors, 12 gives 4,096.
  unsigned sectorShift = 9;
  std::size_t minimumFatSectors = 0;  // more than 109 forces chained DIFAT sectors
};

// A compound file holding `streams` under its root: streams under 4,096 bytes live in
// the mini stream, the others in sector chains.
std::string compoundFile(const std::vector<std::pair<std::string, std::string>>& streams,
                         ContainerOptions options = {}) {
  const std::size_t sectorSize = std::size_t{1} << options.sectorShift;
  std::vector<std::string> sectors;
  std::vector<std::uint32_t> fat;
  // Appends `data` as consecutive padded sectors, and each FAT entry names the following sector.
  // The last entry is endOfChain. For example, 10,000 bytes in 512-byte sectors take 20 sectors,
  // the last holding 272 bytes. Empty data takes no sector and returns endOfChain.
  const auto allocate = [&](const std::string& data) -> std::uint32_t {
    if (data.empty()) return endOfChain;
    const auto first = static_cast<std::uint32_t>(sectors.size());
    for (std::size_t at = 0; at < data.size(); at += sectorSize) {
      std::string sector = data.substr(at, sectorSize);
      sector.resize(sectorSize, '\0');
      sectors.push_back(sector);
      fat.push_back(static_cast<std::uint32_t>(sectors.size()));
    }
    fat.back() = endOfChain;
    return first;
  };

  std::string mini;
  std::vector<std::uint32_t> miniFat;
  std::vector<std::uint32_t> starts;
  for (const auto& [name, data] : streams) {
    // Streams at or above the 4,096-byte cutoff written into the header go to ordinary sectors.
    if (data.size() >= 4096) {
      starts.push_back(allocate(data));
      continue;
    }
    // A small stream starts at a 64-byte unit index within the mini stream.
    starts.push_back(data.empty() ? endOfChain : static_cast<std::uint32_t>(mini.size() / 64));
    for (std::size_t at = 0; at < data.size(); at += 64) {
      std::string unit = data.substr(at, 64);
      unit.resize(64, '\0');
      mini += unit;
      // As in the FAT, each mini-FAT entry names the next unit, and the stream's last entry is
      // overwritten with endOfChain.
      miniFat.push_back(static_cast<std::uint32_t>(mini.size() / 64));
    }
    if (!data.empty()) miniFat.back() = endOfChain;
  }
  // The mini stream and the mini FAT are themselves stored in ordinary sector chains. The root
  // entry records the mini stream's start and size.
  const std::uint32_t miniStart = allocate(mini);
  std::string miniFatBytes;
  for (std::size_t i = 0; i < miniFat.size(); ++i) put32(miniFatBytes, i * 4, miniFat[i]);
  const std::uint32_t miniFatStart = allocate(miniFatBytes);

  std::string directory;
  // Fills one 128-byte directory entry: the name widened byte by byte to UTF-16, its byte length
  // including the terminator, and the type. Then come a free left sibling, the right sibling, the
  // child, the first sector and the low 32 bits of the size.
  const auto entry = [&](std::size_t index, const std::string& name, std::uint8_t type, std::uint32_t right,
                         std::uint32_t child, std::uint32_t start, std::uint64_t size) {
    const std::size_t at = index * 128;
    directory.resize(at + 128, '\0');
    for (std::size_t i = 0; i < name.size(); ++i) put16(directory, at + 2 * i, static_cast<unsigned char>(name[i]));
    put16(directory, at + 0x40, static_cast<std::uint32_t>(2 * (name.size() + 1)));
    directory[at + 0x42] = static_cast<char>(type);
    put32(directory, at + 0x44, freeSector);
    put32(directory, at + 0x48, right);
    put32(directory, at + 0x4C, child);
    put32(directory, at + 0x74, start);
    put32(directory, at + 0x78, static_cast<std::uint32_t>(size));
  };
  // The root (type 5) has entry 1 as its child. The streams (type 2) form a chain through their
  // right siblings, with entry i + 1 pointing at i + 2.
  entry(0, "Root Entry", 5, freeSector, streams.empty() ? freeSector : 1, miniStart, mini.size());
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::uint32_t next = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : freeSector;
    entry(i + 1, streams[i].first, 2, next, freeSector, starts[i], streams[i].second.size());
  }
  const std::uint32_t directoryStart = allocate(directory);

  // Grows the FAT until it has an entry for every sector, its own sectors and the DIFAT sectors
  // included. The header lists 109 FAT sectors; beyond that, each DIFAT sector lists perSector - 1
  // more. For example, 120 FAT sectors of 512 bytes need (11 + 126) / 127 = 1 DIFAT sector.
  const std::size_t perSector = sectorSize / 4;
  std::size_t fatSectors = 1;
  std::size_t difatSectors = 0;
  for (;;) {
    fatSectors = std::max(fatSectors, options.minimumFatSectors);
    difatSectors = fatSectors > 109 ? (fatSectors - 109 + perSector - 2) / (perSector - 1) : 0;
    if (fatSectors * perSector >= sectors.size() + fatSectors + difatSectors) break;
    ++fatSectors;
  }
  const auto fatStart = static_cast<std::uint32_t>(sectors.size());
  // In the FAT itself, FAT sectors are marked 0xFFFFFFFD and DIFAT sectors 0xFFFFFFFC.
  for (std::size_t i = 0; i < fatSectors; ++i) fat.push_back(0xFFFFFFFD);
  const auto difatStart = static_cast<std::uint32_t>(fatStart + fatSectors);
  for (std::size_t i = 0; i < difatSectors; ++i) fat.push_back(0xFFFFFFFC);
  // Unused entries up to whole sectors are left free.
  fat.resize(fatSectors * perSector, freeSector);
  for (std::size_t i = 0; i < fatSectors; ++i) {
    std::string sector;
    for (std::size_t k = 0; k < perSector; ++k) put32(sector, 4 * k, fat[i * perSector + k]);
    sectors.push_back(sector);
  }
  for (std::size_t d = 0; d < difatSectors; ++d) {
    // DIFAT sectors start as all 0xFF, i.e. free. Their last four bytes link to the next DIFAT
    // sector or end the chain.
    std::string sector(sectorSize, '\xFF');
    for (std::size_t k = 0; k < perSector - 1; ++k) {
      const std::size_t index = 109 + d * (perSector - 1) + k;
      if (index < fatSectors) put32(sector, 4 * k, static_cast<std::uint32_t>(fatStart + index));
    }
    put32(sector, sectorSize - 4, d + 1 < difatSectors ? static_cast<std::uint32_t>(difatStart + d + 1) : endOfChain);
    sectors.push_back(sector);
  }

  // The header fills sector-sized slot 0, so sector n starts at byte (n + 1) * sectorSize.
  std::string header(sectorSize, '\0');
  header.replace(0, 8, compoundFileSignature);
  // Writes the minor version, then major version 3 for 512-byte sectors or 4 otherwise. Next come
  // the byte order mark, the sector shift and a mini-sector shift of 6 (64 bytes).
  put16(header, 0x18, 0x3E);
  put16(header, 0x1A, options.sectorShift == 9 ? 3 : 4);
  put16(header, 0x1C, 0xFFFE);
  put16(header, 0x1E, options.sectorShift);
  put16(header, 0x20, 6);
  // Then the FAT sector count, the directory start, the 4,096-byte mini cutoff, the mini-FAT start
  // and count, and the DIFAT start and count. The header's 109 slots list the first FAT sectors.
  put32(header, 0x2C, static_cast<std::uint32_t>(fatSectors));
  put32(header, 0x30, directoryStart);
  put32(header, 0x38, 4096);
  put32(header, 0x3C, miniFatStart);
  put32(header, 0x40, miniFat.empty() ? 0 : static_cast<std::uint32_t>((miniFatBytes.size() + sectorSize - 1) / sectorSize));
  put32(header, 0x44, difatSectors ? difatStart : endOfChain);
  put32(header, 0x48, static_cast<std::uint32_t>(difatSectors));
  for (std::size_t i = 0; i < 109; ++i) {
    put32(header, 0x4C + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(fatStart + i) : freeSector);
  }
  std::string file = header;
  for (const std::string& sector : sectors) file += sector;
  return file;
}

TEST(DocCompoundFile, StreamsInSectorsAndMiniStreamForBothSectorSizes) {
  const std::string large(10000, 'L');
  const std::string small = "small stream";
  // Covers both sector sizes, plus a 512-byte file forced to 120 FAT sectors so that the DIFAT
  // chain is needed.
  for (const ContainerOptions options : {ContainerOptions{9, 0}, ContainerOptions{12, 0}, ContainerOptions{9, 120}}) {
    // Traces as e.g. 9120 for shift 9 with 120 FAT sectors.
    SCOPED_TRACE(options.sectorShift * 1000 + options.minimumFatSectors);
    const std::string bytes = compoundFile({{"Large", large}, {"Small", small}, {"Empty", ""}}, options);
    const CompoundFile file(bytes);
    EXPECT_EQ(file.rootStream("Large"), large);
    // The lowercase name looks up the stream stored as "Small", so the lookup is expected to
    // ignore case.
    EXPECT_EQ(file.rootStream("small"), small);
    EXPECT_EQ(file.rootStream("Empty"), "");
    // An empty stream gives an empty string; only an absent name gives nullopt.
    EXPECT_EQ(file.rootStream("Missing"), std::nullopt);
  }
}

TEST(DocCompoundFile, CorruptContainersAreRefused) {
  // One stream lives in sector chains and one in the mini stream, so both kinds of chain are
  // walked.
  const std::string good = compoundFile({{"Large", std::string(5000, 'x')}, {"Small", "abc"}});
  const auto changed = [&](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    put32(bytes, at, value);
    return bytes;
  };
  const std::uint32_t firstFat = 0x4C;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"too short", good.substr(0, 100)},
      {"bad sector shift", changed(0x1E, 10)},
      {"FAT sector outside the file", changed(firstFat, 5000)},
      {"more FAT sectors than sectors", changed(0x2C, 1000)},
      {"directory outside the file", changed(0x30, 4000)},
      {"self-linked FAT chain", [&] {
         std::string bytes = good;
         const std::uint32_t fatSector = static_cast<std::uint8_t>(bytes[firstFat]);
         put32(bytes, (fatSector + 1) * 512 + 4 * 0, 0);
         return bytes;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case may fail while opening or while reading either stream; any of these must throw
    // CompoundFileError.
    EXPECT_THROW(
        {
          const CompoundFile file(c.bytes);
          file.rootStream("Large");
          file.rootStream("Small");
        },
        CompoundFileError);
  }
}

// A Word 97 document assembled in memory: FIB, piece table, CHPX and PAPX pages.
class WordStream {
 public:
  // Adds a compressed (cp1252) piece or a UTF-16LE piece at the end of the text.
  void piece(const std::string& text, bool compressed, const std::map<std::string, std::string>& runs = {}) {
    // Pieces start at even offsets. The text follows the 0x400 bytes reserved for the FIB.
    const std::size_t offset = align(document_.size(), 2);
    document_.resize(offset, '\0');
    const std::uint32_t fcStart = static_cast<std::uint32_t>(offset);
    if (compressed) {
      document_ += text;
    } else {
      // QString converts the UTF-8 input to UTF-16 units, which are written low byte first.
      const std::u16string units = QString::fromUtf8(text).toStdU16String();
      for (const char16_t c : units) {
        document_ += static_cast<char>(c & 0xFF);
        document_ += static_cast<char>(c >> 8);
      }
    }
    // The length is in characters: bytes for compressed pieces, UTF-16 units otherwise, so a
    // character outside the BMP counts twice.
    const std::uint32_t length = compressed ? static_cast<std::uint32_t>(text.size())
                                            : static_cast<std::uint32_t>(QString::fromUtf8(text).size());
    // Compressed pieces store twice their byte offset with bit 0x40000000 set; e.g. offset 0x400
    // is stored as 0x40000800.
    pieces_.push_back({cp_, length, compressed ? (fcStart * 2) | 0x40000000u : fcStart});
    const std::uint32_t unit = compressed ? 1 : 2;
    // Each run covers the first occurrence of its needle, in bytes of the stream: one per
    // character when compressed, two otherwise.
    for (const auto& [needle, grpprl] : runs) {
      const std::size_t at = text.find(needle);
      characterRuns_.push_back({fcStart + static_cast<std::uint32_t>(at) * unit,
                                fcStart + static_cast<std::uint32_t>(at + needle.size()) * unit, grpprl});
    }
    cp_ += length;
  }

  // A one-character paragraph run at the mark, so that paragraph carries the row-end properties.
  void rowEnd(std::uint32_t fcOfMark, std::uint32_t unit) { rowEnds_.push_back({fcOfMark, fcOfMark + unit}); }
  // The offset the next piece will get, so rowEnd can be given it before that piece is added.
  std::uint32_t fcOfNextPiece() const { return static_cast<std::uint32_t>(align(document_.size(), 2)); }

  // The WordDocument and 1Table streams, with ccpText characters of main text.
  std::pair<std::string, std::string> streams(std::uint32_t ccpText, std::uint16_t nFib = 0x00C1,
                                              std::uint16_t flags = 0x0200) const {
    std::string document = document_;
    std::string table;
    // The CHPX page goes on the next 512-byte boundary after the text, and the PAPX page follows
    // right after it.
    const std::size_t chpxPage = align(document.size(), 512);
    document.resize(chpxPage + 512, '\0');
    fkp(document, chpxPage, characterRuns_, 1);
    const std::size_t papxPage = chpxPage + 512;
    std::vector<Run> paragraphs;
    for (const auto& [start, end] : rowEnds_) paragraphs.push_back({start, end, std::string("\x08\xD6\x03\x00\x01\x02\x17\x24\x01", 9)});
    document.resize(papxPage + 512, '\0');
    // PAPX entries take 13 bytes; CHPX entries take 1.
    fkp(document, papxPage, paragraphs, 13);

    // One bin-table entry that covers stream offsets 0 to 0x7FFFFFFF and names the page by its
    // 512-byte index.
    const auto plcBte = [&](std::size_t page) {
      std::string plc;
      put32(plc, 0, 0);
      put32(plc, 4, 0x7FFFFFFF);
      put32(plc, 8, static_cast<std::uint32_t>(page / 512));
      return plc;
    };
    const std::string chpxPlc = plcBte(chpxPage);
    const std::string papxPlc = plcBte(papxPage);
    // The CLX opens with a property record (type 1, a two-byte length, two bytes) that the reader
    // must step over. Then comes type 2 with a 32-bit length and the piece table.
    std::string clx = std::string("\x01\x02\x00\xAA\xBB", 5);  // one Prc to skip
    std::string plcPcd;
    // The piece table lists n + 1 character positions, ending at the total cp_. Then it holds one
    // 8-byte descriptor per piece, with the file offset in bytes 2 to 5.
    for (std::size_t i = 0; i < pieces_.size(); ++i) put32(plcPcd, 4 * i, pieces_[i].cp);
    put32(plcPcd, 4 * pieces_.size(), cp_);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      const std::size_t at = 4 * (pieces_.size() + 1) + 8 * i;
      put16(plcPcd, at, 0);
      put32(plcPcd, at + 2, pieces_[i].fc);
      put16(plcPcd, at + 6, 0);
    }
    clx += '\x02';
    std::string size;
    put32(size, 0, static_cast<std::uint32_t>(plcPcd.size()));
    clx += size + plcPcd;
    // The table stream holds the CHPX bin table at 0, the PAPX bin table after it, then the CLX;
    // the FIB offsets below follow this order.
    table = chpxPlc + papxPlc + clx;

    // The FIB holds the identifier, nFib and flags (0x0200 selects the 1Table stream; the tests
    // add 0x0100 for encryption). Then come the counts of 16-bit and 32-bit fields, ccpText, and
    // 93 offset/length pairs from 0x9A.
    put16(document, 0, 0xA5EC);
    put16(document, 2, nFib);
    put16(document, 0x0A, flags);
    put16(document, 0x20, 14);
    put16(document, 0x3E, 22);
    put32(document, 0x4C, ccpText);
    put16(document, 0x98, 93);
    const auto pair = [&](std::size_t index, std::size_t fc, std::size_t lcb) {
      put32(document, 0x9A + index * 8, static_cast<std::uint32_t>(fc));
      put32(document, 0x9A + index * 8 + 4, static_cast<std::uint32_t>(lcb));
    };
    // Pairs 12, 13 and 33 locate the CHPX bin table, the PAPX bin table and the CLX.
    pair(12, 0, chpxPlc.size());
    pair(13, chpxPlc.size(), papxPlc.size());
    pair(33, chpxPlc.size() + papxPlc.size(), clx.size());
    return {document, table};
  }

 private:
  struct Piece {
    std::uint32_t cp, length, fc;
  };
  struct Run {
    std::uint32_t start, end;
    std::string grpprl;
  };
  static std::size_t align(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

  // One FKP page whose runs are contiguous: the given runs, with property-less runs
  // filling the gaps between them.
  static void fkp(std::string& document, std::size_t page, std::vector<Run> given, std::size_t entrySize) {
    // Sorts the runs and fills the gaps between them with property-less runs, because an FKP's
    // offsets run back to back.
    std::sort(given.begin(), given.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
    std::vector<Run> runs;
    for (const Run& run : given) {
      if (!runs.empty() && runs.back().end < run.start) runs.push_back({runs.back().end, run.start, {}});
      runs.push_back(run);
    }
    const std::size_t count = runs.size();
    // Property blocks are packed downward from byte 511 at even offsets. Each run's entry byte
    // holds that offset divided by 2, and a run without properties keeps entry 0.
    std::size_t property = 511;
    for (std::size_t i = 0; i < count; ++i) {
      put32(document, page + 4 * i, runs[i].start);
      put32(document, page + 4 * i + 4, runs[i].end);
      const std::string& grpprl = runs[i].grpprl;
      if (grpprl.empty()) continue;
      std::string stored;
      if (entrySize == 1) {
        stored = std::string(1, static_cast<char>(grpprl.size())) + grpprl;
      } else {
        // A PAPX is stored as a zero byte, its length in 16-bit words, a zero style index and the
        // properties. A 9-byte grpprl gives 13 bytes, stored at (511 - 13) & ~1 = 498 with entry
        // byte 249.
        stored = std::string(1, '\0') + std::string(1, static_cast<char>((grpprl.size() + 2 + 1) / 2)) +
                 std::string("\x00\x00", 2) + grpprl;
      }
      property = (property - stored.size()) & ~std::size_t{1};
      document.replace(page + property, stored.size(), stored);
      document[page + 4 * (count + 1) + i * entrySize] = static_cast<char>(property / 2);
    }
    // The last byte of the page holds the run count.
    document[page + 511] = static_cast<char>(count);
  }

  // Starts with 0x400 zero bytes, the space that streams writes the FIB into.
  std::string document_ = std::string(0x400, '\0');
  std::vector<Piece> pieces_;
  std::vector<Run> characterRuns_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rowEnds_;
  // The character position where the next piece begins.
  std::uint32_t cp_ = 0;
};

// Adds a decoy 0Table, so the reader has to follow the flag's table choice.
std::string docFile(const WordStream& word, std::uint32_t ccpText, std::uint16_t nFib = 0x00C1,
                    std::uint16_t flags = 0x0200) {
  const auto [document, table] = word.streams(ccpText, nFib, flags);
  return compoundFile({{"WordDocument", document}, {"1Table", table}, {"0Table", "wrong table"}});
}

// Each character property is a two-byte property code followed by the operand 1.
const std::string deleted = std::string("\x00\x08\x01", 3);
const std::string hidden = std::string("\x3C\x08\x01", 3);
const std::string bold = std::string("\x35\x08\x01", 3);

TEST(DocReader, PiecesSpecialCharactersAndCharacterProperties) {
  WordStream word;
  // Field marks 0x13, 0x14 and 0x15 surround field codes and results. The expected text keeps the
  // results "7" and "link" and drops the codes, including a field nested inside the HYPERLINK
  // code. The control characters that follow map to U+2028, U+2011, U+00AD and U+FFFC, and the
  // trailing marks leave one line break.
  const std::string first = "Keep DELETED HIDDEN bold\r\x13 PAGE \x14" "7\x15 \x13 HYPERLINK \"https://d.it\" \x13 X \x14y\x15\x14link\x15\x0Bz\x1E\x1F\x01\x02\x05\x0C";
  word.piece(first, true, {{"DELETED", deleted}, {"HIDDEN", hidden}, {"bold", bold}});
  const std::uint32_t cellsFc = word.fcOfNextPiece();
  // The cell marks are 0x07, and with the row end marked the piece yields "A\tB\n". Bytes 0x80 and
  // 0x9A are cp1252 for € and š.
  word.piece("A\x07" "B\x07\x07" "\x80\x9A\r", true);
  // The third 0x07, at byte 4 of this piece, is the row end.
  word.rowEnd(cellsFc + 4, 1);
  // A UTF-16 piece: ò and the surrogate pair of U+1D11E must come through intact.
  word.piece("Nicolò 𝄞\r", false);
  // ccpText stops the main text before the footnote piece, whose text must not appear.
  const std::uint32_t mainLength = static_cast<std::uint32_t>(first.size() + 8 + 9);
  word.piece("FOOTNOTE-TEXT\r", true);

  const RichText text = readDoc(docFile(word, mainLength));
  EXPECT_EQ(text.text().toStdU16String(),
            u"Keep   bold\n7 link\u2028z\u2011\u00AD\uFFFC\nA\tB\n\u20AC\u0161\nNicolò \U0001D11E\n");
  EXPECT_TRUE(text.attributesAt(text.text().indexOf(QStringLiteral("bold"))).bold);
  EXPECT_FALSE(text.attributesAt(0).bold);
  // The link target comes from the HYPERLINK field code.
  EXPECT_EQ(text.attributesAt(text.text().indexOf(QStringLiteral("link"))).link, "https://d.it");
  EXPECT_TRUE(text.attributesAt(text.text().indexOf(QChar(0xFFFC))).attachment);
}

TEST(DocReader, RefusedDocuments) {
  WordStream word;
  word.piece("text\r", true);
  // The same stream reads successfully before the broken variants are built from it.
  EXPECT_EQ(readDoc(docFile(word, 5)).text(), "text\n");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each variant breaks one thing: nFib 0x0065, the encryption flag, the table stream, the
  // WordDocument stream, a piece offset, field depth, or the container itself.
  const Case cases[] = {
      {"Word 95", docFile(word, 5, 0x0065)},
      {"encrypted", docFile(word, 5, 0x00C1, 0x0200 | 0x0100)},
      {"table stream missing", [&] {
         const auto [document, table] = word.streams(5);
         return compoundFile({{"WordDocument", document}});
       }()},
      {"no WordDocument stream", compoundFile({{"Other", "x"}})},
      {"piece beyond the stream", [&] {
         WordStream beyond;
         beyond.piece("abc\r", true);
         auto [document, table] = beyond.streams(4);
         // The only descriptor's file offset sits 6 bytes before the end of the table; 0x3FFFFF00
         // points far past the WordDocument stream.
         put32(table, table.size() - 8 + 2, 0x3FFFFF00);
         return compoundFile({{"WordDocument", document}, {"1Table", table}});
       }()},
      {"fields nested too deeply", [] {
         WordStream nested;
         // 1,100 field-begin marks before the text, deeper than the reader is expected to accept.
         nested.piece(std::string(1100, '\x13') + "x\r", true);
         return docFile(nested, 1102);
       }()},
      {"not a compound file", "plain text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case must throw DocError rather than return text.
    EXPECT_THROW(readDoc(c.bytes), DocError);
  }
}

}  // namespace
}  // namespace velquin
