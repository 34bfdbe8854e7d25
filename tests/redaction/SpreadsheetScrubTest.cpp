// SPDX-License-Identifier: GPL-3.0-or-later
// The proof that no chosen value is left in a workbook package sees a value in any
// part, stored in UTF-8 or in UTF-16 of either byte order at any byte offset, or
// written with character references in an XML part, and reads an XML part through
// its structure.
#include "library/redaction/SpreadsheetScrub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velquin {
namespace {

using Spreadsheet::ValueScrub;

std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

struct PartCase {
  const char* name;
  std::string part;
  std::string bytes;
  bool left;
};

TEST(SpreadsheetScrub, AnyLeftSeesEveryStoredFormOfAValue) {
  const std::u16string value = u"Anna Rossi";
  const ValueScrub scrub(std::vector<Spreadsheet::ScrubValue>{{value, u"[NAME]"}});
  const std::string junk = "\x01\x02\x03";
  const std::vector<PartCase> cases = {
      {"utf-8 in a binary part", "xl/media/a.bin", junk + "Anna Rossi" + junk, true},
      {"utf-16le at an even offset", "xl/media/a.bin", "\xFF\xFE" + utf16(value, false), true},
      {"utf-16le at an odd offset", "xl/media/a.bin", junk + utf16(value, false) + junk, true},
      {"utf-16be at an even offset", "xl/media/a.bin", "\xFE\xFF" + utf16(value, true), true},
      {"utf-16be at an odd offset", "xl/media/a.bin", "x" + utf16(value, true), true},
      {"character references", "xl/a.xml", "<a b=\"&#65;nna Rossi\"/>", true},
      {"utf-16 of another text", "xl/media/a.bin", utf16(u"Anna Bianchi", false) + utf16(u"Rossi", true), false},
      {"cut short", "xl/media/a.bin", "x" + utf16(value, false).substr(0, 19), false},
      {"placeholder only", "xl/a.xml", "<a>[NAME]</a>", false},
  };
  for (const PartCase& c : cases) {
    OfficePackage package;
    package.setPart(c.part, toBytes(c.bytes));
    EXPECT_EQ(scrub.anyLeft(package), c.left) << c.name;
  }
}

// An XML part is read as the rewrite writes it: markup words, function names and
// longer numbers hold no value; literals, texts and attribute values do.
TEST(SpreadsheetScrub, AnyLeftReadsXmlPartsThroughTheirStructure) {
  struct Case {
    const char* name;
    std::u16string value;
    std::string bytes;
    bool left;
  };
  const std::vector<Case> cases = {
      {"element name", u"Target", "<Target a=\"1\"/>", false},
      {"relationship type and target", u"styles",
       "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/relationships/styles\" Target=\"styles.xml\"/>"
       "</Relationships>",
       false},
      {"external relationship target", u"styles",
       "<Relationships><Relationship Id=\"rId1\" Type=\"t\" Target=\"http://x/styles\" TargetMode=\"External\"/>"
       "</Relationships>",
       true},
      {"function name", u"TOTAL", "<c><f>SUBTOTAL(9,A1:A2)</f></c>", false},
      {"formula literal", u"TOTAL", "<c><f>\"TOTAL\"&amp;A1</f></c>", true},
      {"longer number", u"4915112345678", "<c><v>49151123456789</v></c>", false},
      {"whole number", u"4915112345678", "<c><v>4915112345678</v></c>", true},
      {"number attribute", u"4915112345678", "<n v=\"4915112345678\"/>", true},
      {"string cell value", u"4915112345678", "<c t=\"str\"><v>card 4915112345678</v></c>", true},
      {"comment", u"Anna Rossi", "<a><!-- Anna Rossi --></a>", true},
  };
  for (const Case& c : cases) {
    const ValueScrub scrub(std::vector<Spreadsheet::ScrubValue>{{c.value, u"[X]"}});
    OfficePackage package;
    package.setPart("xl/a.xml", toBytes(c.bytes));
    EXPECT_EQ(scrub.anyLeft(package), c.left) << c.name;
  }
}

}  // namespace
}  // namespace velquin
