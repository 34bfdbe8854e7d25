// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/XmlPartText.h"

#include <gtest/gtest.h>

namespace velquin {
namespace {

// Writes each code unit as two bytes in the chosen order. For example, '<' (0x003C) gives 3C 00
// little-endian or 00 3C big-endian.
std::string utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes;
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

// The decode order is byte order mark, then declared encoding, then UTF-8. The mark is kept apart
// in byteOrderMark and left out of text. Unmarked UTF-16LE is still recognised, and ASCII that
// declares UTF-16 is read as it stands. Invalid UTF-8, an unknown encoding and an odd UTF-16
// length decode with replacement characters and clean false.
TEST(XmlPartText, DecodesByMarkThenDeclarationThenUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
    bool clean;
    std::string mark;
  } cases[] = {
      {"plain UTF-8", "<r>\xC3\xA8</r>", u"<r>\u00E8</r>", true, ""},
      {"UTF-8 with mark", "\xEF\xBB\xBF<r/>", u"<r/>", true, "\xEF\xBB\xBF"},
      {"UTF-16LE with mark", "\xFF\xFE" + utf16(u"<r>\u00E8</r>", false), u"<r>\u00E8</r>", true, "\xFF\xFE"},
      {"UTF-16BE with mark", "\xFE\xFF" + utf16(u"<r/>", true), u"<r/>", true, "\xFE\xFF"},
      {"UTF-16LE without mark", utf16(u"<?xml version=\"1.0\"?><r/>", false), u"<?xml version=\"1.0\"?><r/>", true, ""},
      {"declared Latin-1", "<?xml version=\"1.0\" encoding='ISO-8859-1'?><r>\xE8</r>",
       u"<?xml version=\"1.0\" encoding='ISO-8859-1'?><r>\u00E8</r>", true, ""},
      {"declared windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x80</r>",
       u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\u20AC</r>", true, ""},
      {"ASCII declaring UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>",
       u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", true, ""},
      {"invalid UTF-8", "<r>\xC3(</r>", u"<r>\uFFFD(</r>", false, ""},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"no-such-thing\"?><r/>",
       u"<?xml version=\"1.0\" encoding=\"no-such-thing\"?><r/>", false, ""},
      {"odd UTF-16 length", std::string("\xFF\xFE<\0r", 5), u"<\uFFFD", false, "\xFF\xFE"},
  };
  // In the odd-length case, the 5 bytes are mark FF FE, then "<\0" giving '<', then a lone "r"
  // that becomes U+FFFD.
  for (const auto& c : cases) {
    const XmlPartText part = XmlPartText::decode(c.bytes);
    EXPECT_EQ(part.text, c.text) << c.name;
    EXPECT_EQ(part.clean, c.clean) << c.name;
    EXPECT_EQ(part.byteOrderMark, c.mark) << c.name;
    if (c.clean) {
      // Only clean parts are checked. Encoding the decoded text must give back the exact original
      // bytes, mark included.
      EXPECT_EQ(part.encode(part.text), c.bytes) << c.name << ": a clean part round-trips";
    }
  }
}

// encode writes in the part's own encoding. Latin-1 holds è as E8 but cannot hold the euro sign,
// so it returns nullopt instead of a lossy byte. A UTF-16BE part gets its mark written back in
// front.
TEST(XmlPartText, EncodeRefusesWhatTheEncodingCannotHold) {
  const XmlPartText latin1 = XmlPartText::decode("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>");
  EXPECT_EQ(latin1.encode(u"[IBAN] \u00E8"), "[IBAN] \xE8");
  EXPECT_EQ(latin1.encode(u"\u20AC"), std::nullopt);
  const XmlPartText wide = XmlPartText::decode("\xFE\xFF" + utf16(u"<r/>", true));
  EXPECT_EQ(wide.encode(u"[IBAN]"), "\xFE\xFF" + utf16(u"[IBAN]", true));
}

}  // namespace
}  // namespace velquin
