// SPDX-License-Identifier: GPL-3.0-or-later
// loadWordDocument: the reader is chosen by the file's signature, and every failure is
// a typed AnalysisError.
#include "DocTestFiles.h"
#include "library/documents/AnalysisError.h"
#include "library/office/WordDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace velquin {
namespace {

using namespace velquin::testing;

// Reads an unsigned little-endian 32-bit value at `at`. Each char goes through uint8_t so bytes
// above 0x7F do not sign-extend, and the top byte is widened to uint32_t before the shift by 24.
// Example: bytes 01 02 03 04 give 0x04030201. There is no bounds check.
std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

void setLe32(std::string& b, std::size_t at, std::uint32_t value) {
  // The inverse of le32: the low byte is written first, so 0x04030201 becomes 01 02 03 04. The
  // caller must keep at + 4 within the string.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(value >> (8 * i));
}

// Offset of the FIB in the fixture .doc: the WordDocument stream starts on a sector
// boundary with wIdent 0xA5EC.
std::size_t fibOffset(const std::string& doc) {
  // Only 512-byte-aligned offsets after the first 512 bytes are tried. The two bytes compared are
  // wIdent with its low byte first.
  for (std::size_t at = 512; at + 2 <= doc.size(); at += 512) {
    if (doc.compare(at, 2, "\xEC\xA5") == 0) return at;
  }
  // Returning 0 after recording the failure lets the caller's mutation still run, against the
  // header. The case's own expectation then fails too, so the trace shows which case it was.
  ADD_FAILURE() << "no FIB found";
  return 0;
}

std::string docWith(const std::function<void(std::string&)>& change) {
  // Every damaged .doc starts from a fresh copy of the fixture, so one case's mutation never leaks
  // into another.
  std::string doc = readBytes(fixturePath("source.doc"));
  change(doc);
  return doc;
}

// One table row: the bytes to write to disk, the declared MIME type, and then either the error
// case expected or the text expected.
struct Case {
  const char* name;
  std::string bytes;
  QString type;
  std::optional<AnalysisError::Case> error;  // nothing: the text must be `text`
  QString text;
};

TEST(DocumentDispatch, ReaderComesFromTheSignatureAndFailuresAreTyped) {
  // 5,000 groups opened and never closed. The test expects unreadable here, not a crash from deep
  // nesting.
  std::string nested = "{\\rtf1 ";
  for (int i = 0; i < 5000; ++i) nested += '{';
  nested += "deep";
  const std::string rtfMix =
      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}\\f0 "
      "\\'80\\u8364?{\\bin4 }{\\\\}{\\f1 \\'8a\\'e8\\'f9}\\par}";
  const Case cases[] = {
      {"a type without a reader", readBytes(fixturePath("source.docx")), QStringLiteral("text/plain"),
       AnalysisError::Case::unsupportedType, {}},
      {"an image type", readBytes(fixturePath("source.docx")), QStringLiteral("image/png"),
       AnalysisError::Case::unsupportedType, {}},
      {"a docx that is not a ZIP", "just some text", docxType, AnalysisError::Case::unreadable, {}},
      {"a ZIP signature over garbage", std::string("PK\x03\x04", 4) + std::string(200, 'x'), docxType,
       AnalysisError::Case::unreadable, {}},
      {"a ZIP that is neither docx nor odt", zipOf({{"mimetype", "application/epub+zip"}, {"a.xml", "<a/>"}}),
       odtType, AnalysisError::Case::unreadable, {}},
      {"a docx whose main part is missing",
       zipOf({{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<Relationships/>"}}), docxType,
       AnalysisError::Case::unreadable, {}},
      {"a docx whose document declares a DOCTYPE",
       docxPackage(R"(<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY x "boom">]>)"
                   R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                   R"(<w:body><w:p><w:r><w:t>&x;</w:t></w:r></w:p></w:body></w:document>)"),
       docxType, AnalysisError::Case::unreadable, {}},
      {"a .doc whose bytes are RTF", "{\\rtf1 Hello from RTF\\par}", docType, std::nullopt,
       QStringLiteral("Hello from RTF\n")},
      {"a .docx whose bytes are RTF", "{\\rtf1 x}", docxType, std::nullopt, QStringLiteral("x\n")},
      {"an .rtf whose bytes are a docx", docxPackage(wordDocumentXml("<w:p><w:r><w:t>zip</w:t></w:r></w:p>")),
       rtfType, std::nullopt, QStringLiteral("zip\n")},
      {"HTML named .doc", "<html><body>hello</body></html>", docType, AnalysisError::Case::unreadable, {}},
      {"an empty file", "", docType, AnalysisError::Case::unreadable, {}},
      {"an encrypted .doc", docWith([](std::string& d) { d[fibOffset(d) + 0x0B] |= 0x01; }), docType,
       AnalysisError::Case::unreadable, {}},
      {"nFib 0x0065", docWith([](std::string& d) { d[fibOffset(d) + 2] = 0x65; d[fibOffset(d) + 3] = 0; }),
       docType, AnalysisError::Case::unreadable, {}},
      {"a wrong wIdent", docWith([](std::string& d) { d[fibOffset(d)] = 0x00; }), docType,
       AnalysisError::Case::unreadable, {}},
      {"a .doc with a cyclic FAT chain",
       docWith([](std::string& d) {
         // The header values named directory and firstFat locate the sectors. The write below
         // stores `directory` into its own 4-byte entry in sector firstFat (sector n starts at (n
         // + 1) * 512), so that chain points back to itself. Example: with directory 1 and
         // firstFat 0, the value 1 is written at offset 516.
         const std::uint32_t directory = le32(d, 0x30);
         const std::uint32_t firstFat = le32(d, 0x4C);
         setLe32(d, (firstFat + 1) * 512 + 4 * directory, directory);
       }),
       docType, AnalysisError::Case::unreadable, {}},
      {"a .doc cut after its header", readBytes(fixturePath("source.doc")).substr(0, 1024), docType,
       AnalysisError::Case::unreadable, {}},
      {"an RTF mixing code pages, \\u and \\bin", rtfMix, rtfType, std::nullopt,
       QStringLiteral("\u20AC\u20AC\u0160\u010D\u016F\n")},
      {"an RTF nested 5,000 groups deep", nested, rtfType, AnalysisError::Case::unreadable, {}},
  };
  // The folder is emptied only here, so each case's file stays on disk after the run.
  const std::filesystem::path folder = scratchFolder("document-dispatch");
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets its own file, named by its position in the table.
    const std::filesystem::path path = folder / ("case-" + std::to_string(index++));
    writeBytes(path, c.bytes);
    // An error row passes only if an AnalysisError with exactly the listed case is thrown. Any
    // other exception type escapes the try, and gtest then fails the whole test rather than just
    // this row.
    if (c.error) {
      try {
        loadWordDocument(path, c.type);
        ADD_FAILURE() << "no error";
      } catch (const AnalysisError& error) {
        EXPECT_EQ(error.errorCase(), *c.error);
      }
    } else {
      // Success rows compare the full plain text, trailing paragraph newline included.
      EXPECT_EQ(loadWordDocument(path, c.type).text(), c.text);
    }
  }
}

TEST(DocumentDispatch, MissingFileAndFolderAreUnreadable) {
  const std::filesystem::path folder = scratchFolder("document-dispatch-missing");
  // Both a path that does not exist and a path that is a directory must come back as an
  // AnalysisError with case unreadable.
  for (const std::filesystem::path& path : {folder / "missing.docx", folder}) {
    try {
      loadWordDocument(path, docxType);
      ADD_FAILURE() << "no error for " << path;
    } catch (const AnalysisError& error) {
      EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable);
    }
  }
}

}  // namespace
}  // namespace velquin
