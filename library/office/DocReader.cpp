// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/DocReader.h"

#include "library/office/CompoundFile.h"
#include "library/office/FieldInstruction.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velquin {

namespace {

constexpr std::uint16_t wordIdent = 0xA5EC;
constexpr std::uint16_t firstWord97Fib = 0x00C1;
constexpr std::uint32_t compressedFlag = 0x40000000;
constexpr std::size_t fkpSize = 512;
constexpr std::uint32_t maxCharacters = 1u << 28;

constexpr std::uint16_t sprmCFRMarkDel = 0x0800;
constexpr std::uint16_t sprmCFVanish = 0x083C;
constexpr std::uint16_t sprmCFBold = 0x0835;
constexpr std::uint16_t sprmCFItalic = 0x0836;
constexpr std::uint16_t sprmCKul = 0x2A3E;
constexpr std::uint16_t sprmCHps = 0x4A43;
constexpr std::uint16_t sprmPFTtp = 0x2417;
constexpr std::uint16_t sprmPFInnerTtp = 0x244C;
constexpr std::uint16_t sprmTDefTable = 0xD608;

std::uint32_t u8(std::string_view b, std::size_t at) {
  if (at >= b.size()) throw DocError("read beyond the end");
  return static_cast<std::uint8_t>(b[at]);
}
std::uint32_t u16(std::string_view b, std::size_t at) { return u8(b, at) | u8(b, at + 1) << 8; }
std::uint32_t u32(std::string_view b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

std::string_view slice(std::string_view b, std::uint64_t at, std::uint64_t length) {
  if (at > b.size() || length > b.size() - at) throw DocError("structure outside its stream");
  return b.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
}

char16_t cp1252(std::uint8_t byte) {
  static constexpr char16_t high[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
}

// Calls visit(sprm, operand) for each property modifier of a grpprl, stopping at the
// first one that does not fit.
void forEachSprm(std::string_view grpprl, const std::function<void(std::uint32_t, std::string_view)>& visit) {
  std::size_t at = 0;
  while (at + 2 <= grpprl.size()) {
    const std::uint32_t sprm = u16(grpprl, at);
    at += 2;
    std::size_t size = 0;
    switch (sprm >> 13) {
      case 0: case 1: size = 1; break;
      case 2: case 4: case 5: size = 2; break;
      case 3: size = 4; break;
      case 7: size = 3; break;
      default:
        if (sprm == sprmTDefTable) {
          if (at + 2 > grpprl.size()) return;
          size = u16(grpprl, at) + 1;
        } else {
          if (at >= grpprl.size()) return;
          size = u8(grpprl, at) + 1;
        }
        break;
    }
    if (size > grpprl.size() - at) return;
    visit(sprm, grpprl.substr(at, size));
    at += size;
  }
}

bool toggleOn(std::string_view operand) {
  const std::uint32_t value = u8(operand, 0);
  return value == 1 || value == 0x81;
}

struct CharacterProperties {
  bool deleted = false;
  bool hidden = false;
  RichTextAttributes attributes;
};

struct CharacterRun {
  std::uint32_t fcStart = 0;
  std::uint32_t fcEnd = 0;
  CharacterProperties properties;
};

struct ParagraphRun {
  std::uint32_t fcStart = 0;
  std::uint32_t fcEnd = 0;
  bool rowEnd = false;
};

// The FKP pages listed by a PlcBte (PlcBteChpx or PlcBtePapx).
std::vector<std::string_view> fkpPages(std::string_view document, std::string_view table, std::uint32_t fc,
                                       std::uint32_t lcb) {
  std::vector<std::string_view> pages;
  if (lcb < 8) return pages;
  const std::string_view plc = slice(table, fc, lcb);
  const std::size_t count = (plc.size() - 4) / 8;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t pageNumber = u32(plc, (count + 1) * 4 + i * 4) & 0x3FFFFF;
    pages.push_back(slice(document, static_cast<std::uint64_t>(pageNumber) * fkpSize, fkpSize));
  }
  return pages;
}

// Runs of one FKP page: calls visit(fcStart, fcEnd, index) for each of its crun runs.
void forEachFkpRun(std::string_view page, std::size_t entrySize,
                   const std::function<void(std::uint32_t, std::uint32_t, std::size_t)>& visit) {
  const std::size_t runs = u8(page, fkpSize - 1);
  if ((runs + 1) * 4 + runs * entrySize > fkpSize - 1) throw DocError("FKP holds too many runs");
  for (std::size_t i = 0; i < runs; ++i) visit(u32(page, i * 4), u32(page, i * 4 + 4), (runs + 1) * 4 + i * entrySize);
}

std::vector<CharacterRun> characterRuns(std::string_view document, std::string_view table, std::uint32_t fc,
                                        std::uint32_t lcb) {
  std::vector<CharacterRun> runs;
  for (const std::string_view page : fkpPages(document, table, fc, lcb)) {
    forEachFkpRun(page, 1, [&](std::uint32_t start, std::uint32_t end, std::size_t entry) {
      CharacterRun run{start, end, {}};
      const std::size_t offset = u8(page, entry) * 2;
      if (offset != 0) {
        const std::size_t size = u8(page, offset);
        forEachSprm(slice(page, offset + 1, size), [&](std::uint32_t sprm, std::string_view operand) {
          RichTextAttributes& a = run.properties.attributes;
          switch (sprm) {
            case sprmCFRMarkDel: run.properties.deleted = toggleOn(operand); break;
            case sprmCFVanish: run.properties.hidden = toggleOn(operand); break;
            case sprmCFBold: a.bold = toggleOn(operand); break;
            case sprmCFItalic: a.italic = toggleOn(operand); break;
            case sprmCKul: a.underline = u8(operand, 0) != 0; break;
            case sprmCHps: a.fontSize = u16(operand, 0) / 2.0; break;
            default: break;
          }
        });
      }
      runs.push_back(std::move(run));
    });
  }
  std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.fcStart < b.fcStart; });
  return runs;
}

std::vector<ParagraphRun> paragraphRuns(std::string_view document, std::string_view table, std::uint32_t fc,
                                        std::uint32_t lcb) {
  std::vector<ParagraphRun> runs;
  for (const std::string_view page : fkpPages(document, table, fc, lcb)) {
    forEachFkpRun(page, 13, [&](std::uint32_t start, std::uint32_t end, std::size_t entry) {
      ParagraphRun run{start, end, false};
      const std::size_t offset = u8(page, entry) * 2;
      if (offset != 0) {
        std::size_t size = u8(page, offset);
        std::size_t from = offset + 1;
        if (size == 0) {
          size = u8(page, from) * 2;
          ++from;
        } else {
          size = size * 2 - 1;
        }
        const std::string_view papx = slice(page, from, size);
        if (papx.size() >= 2) {
          forEachSprm(papx.substr(2), [&](std::uint32_t sprm, std::string_view operand) {
            if ((sprm == sprmPFTtp || sprm == sprmPFInnerTtp) && u8(operand, 0) != 0) run.rowEnd = true;
          });
        }
      }
      runs.push_back(run);
    });
  }
  std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.fcStart < b.fcStart; });
  return runs;
}

template <typename Run>
const Run* runAt(const std::vector<Run>& runs, std::uint32_t fc) {
  auto found = std::upper_bound(runs.begin(), runs.end(), fc, [](std::uint32_t v, const Run& r) { return v < r.fcStart; });
  if (found == runs.begin()) return nullptr;
  --found;
  return fc < found->fcEnd ? &*found : nullptr;
}

class Builder {
 public:
  void character(char16_t c, const CharacterProperties& properties, bool rowEnd) {
    if (properties.deleted || properties.hidden) return;
    switch (c) {
      case 0x13:
        if (!fields_.begin()) throw DocError("fields nested too deeply");
        return;
      case 0x14: fields_.separate(); return;
      case 0x15: fields_.end(); return;
      default: break;
    }
    if (fields_.inInstruction()) {
      fields_.addInstruction(QString(QChar(c)));
      return;
    }
    RichTextAttributes attributes = properties.attributes;
    if (const QString link = fields_.link(); !link.isEmpty()) attributes.link = link;
    switch (c) {
      case 0x0D: case 0x0C: add(u'\n', attributes); break;
      case 0x0B: add(u'\u2028', attributes); break;
      case 0x07:
        if (rowEnd && lastWasCell_) {
          flush();
          text_.replaceLastCharacter(u'\n');
          lastWasCell_ = false;
        } else {
          add(rowEnd ? u'\n' : u'\t', attributes);
          lastWasCell_ = !rowEnd;
        }
        return;
      case 0x01: case 0x08:
        attributes.attachment = true;
        add(u'\uFFFC', attributes);
        break;
      case 0x02: case 0x05: return;
      case 0x1E: add(u'\u2011', attributes); break;
      case 0x1F: add(u'\u00AD', attributes); break;
      default: add(c, attributes); break;
    }
    lastWasCell_ = false;
  }

  RichText finish() {
    flush();
    if (text_.length() > 0 && !text_.text().endsWith(QChar(u'\n'))) text_.append(u'\n', {});
    return std::move(text_);
  }

 private:
  void add(char16_t c, const RichTextAttributes& attributes) {
    if (!(attributes == pendingAttributes_)) {
      flush();
      pendingAttributes_ = attributes;
    }
    pending_.append(QChar(c));
  }
  void flush() {
    text_.append(pending_, pendingAttributes_);
    pending_.clear();
  }

  RichText text_;
  QString pending_;
  RichTextAttributes pendingAttributes_;
  FieldStack fields_;
  bool lastWasCell_ = false;
};

}  // namespace

RichText readDoc(std::string_view bytes) {
  std::string document;
  std::string table;
  try {
    const CompoundFile file(bytes);
    std::optional<std::string> stream = file.rootStream("WordDocument");
    if (!stream) throw DocError("no WordDocument stream");
    document = std::move(*stream);
    if (u16(document, 0) != wordIdent) throw DocError("not a Word document");
    if (u16(document, 2) < firstWord97Fib) throw DocError("Word format older than Word 97");
    const std::uint32_t flags = u16(document, 0x0A);
    if (flags & 0x0100) throw DocError("encrypted document");
    std::optional<std::string> tableStream = file.rootStream(flags & 0x0200 ? "1Table" : "0Table");
    if (!tableStream) throw DocError("no table stream");
    table = std::move(*tableStream);
  } catch (const CompoundFileError& error) {
    throw DocError(error.what());
  }

  const std::size_t csw = u16(document, 0x20);
  const std::size_t longsAt = 0x22 + csw * 2 + 2;
  const std::size_t cslw = u16(document, longsAt - 2);
  if (cslw < 4) throw DocError("FIB too short");
  const std::uint32_t ccpText = u32(document, longsAt + 12);
  const std::size_t pairsAt = longsAt + cslw * 4 + 2;
  const std::size_t pairCount = u16(document, pairsAt - 2);
  if (pairCount < 34) throw DocError("FIB too short");
  auto pair = [&](std::size_t index) { return std::pair{u32(document, pairsAt + index * 8), u32(document, pairsAt + index * 8 + 4)}; };
  const auto [fcChpx, lcbChpx] = pair(12);
  const auto [fcPapx, lcbPapx] = pair(13);
  const auto [fcClx, lcbClx] = pair(33);
  if (ccpText > maxCharacters) throw DocError("implausible text length");

  const std::vector<CharacterRun> characters = characterRuns(document, table, fcChpx, lcbChpx);
  const std::vector<ParagraphRun> paragraphs = paragraphRuns(document, table, fcPapx, lcbPapx);

  const std::string_view clx = slice(table, fcClx, lcbClx);
  std::size_t at = 0;
  while (at < clx.size() && u8(clx, at) == 0x01) {
    const std::int16_t size = static_cast<std::int16_t>(u16(clx, at + 1));
    if (size < 0) throw DocError("negative Prc size");
    at += 3 + static_cast<std::size_t>(size);
  }
  if (u8(clx, at) != 0x02) throw DocError("no piece table");
  const std::string_view plc = slice(clx, at + 5, u32(clx, at + 1));
  if (plc.size() < 16) throw DocError("empty piece table");
  const std::size_t pieces = (plc.size() - 4) / 12;

  Builder builder;
  const CharacterProperties plain;
  for (std::size_t i = 0; i < pieces; ++i) {
    const std::uint32_t cpStart = u32(plc, i * 4);
    const std::uint32_t cpEnd = std::min(u32(plc, i * 4 + 4), ccpText);
    if (cpStart >= cpEnd) continue;
    const std::uint32_t fcRaw = u32(plc, (pieces + 1) * 4 + i * 8 + 2);
    const bool compressed = fcRaw & compressedFlag;
    const std::uint32_t fc = compressed ? (fcRaw & ~compressedFlag) / 2 : fcRaw;
    const std::uint32_t count = cpEnd - cpStart;
    const std::string_view data = slice(document, fc, static_cast<std::uint64_t>(count) * (compressed ? 1 : 2));
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint32_t position = compressed ? fc + k : fc + 2 * k;
      const char16_t c = compressed ? cp1252(static_cast<std::uint8_t>(data[k])) : static_cast<char16_t>(u16(data, 2 * k));
      const CharacterRun* run = runAt(characters, position);
      bool rowEnd = false;
      if (c == 0x07) {
        const ParagraphRun* paragraph = runAt(paragraphs, position);
        rowEnd = paragraph && paragraph->rowEnd;
      }
      builder.character(c, run ? run->properties : plain, rowEnd);
    }
  }
  return builder.finish();
}

}  // namespace velquin
