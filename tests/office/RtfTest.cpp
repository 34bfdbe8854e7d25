// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/RtfReader.h"

#include <gtest/gtest.h>

#include <string>

namespace velquin {
namespace {

// Reads the RTF and keeps only its plain text as a UTF-16 string, so each case can compare against
// a u"" literal; run attributes are dropped here.
std::u16string text(const std::string& rtf) { return readRtf(rtf).text().toStdU16String(); }

// Every expected text with content ends in \n, and the empty document gives an empty string. The
// expected strings show the breaks: \par becomes \n, \line becomes U+2028 and \tab a tab, each
// table \cell a tab and each \row a \n.
TEST(RtfReader, CharactersCodePagesAndSkippedContent) {
  struct Case {
    const char* name;
    std::string rtf;
    std::u16string expected;
  };
  const Case cases[] = {
      {"paragraphs, line break, tab", R"({\rtf1 one\par two\line three\tab four})", u"one\ntwo\u2028three\tfour\n"},
      {"control symbols", R"({\rtf1 a\~b\-c\_d\{\}\\})", u"a\u00A0b\u00ADc\u2011d{}\\\n"},
      {"named characters", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
       u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D\n"},
      {"euro three ways", "{\\rtf1\\ansi\\ansicpg1252 \\'80\\u8364?{\\bin3 {}\\}x}", u"\u20AC\u20ACx\n"},
      {"cp1250 through the font charset",
       "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}"
       "\\f0 a\\'9a {\\f1 \\'9a\\'e8\\'f8}}",
       u"a\u0161 \u0161\u010D\u0159\n"},
      {"cp1251 and cp1253 charsets",
       "{\\rtf1{\\fonttbl{\\f1\\fcharset204 X;}{\\f2\\fcharset161 Y;}}\\f1\\'c4\\'e0 \\f2\\'e1}",
       u"\u0414\u0430 \u03B1\n"},
      {"double-byte code page decodes byte pairs together",
       "{\\rtf1{\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1\\'93\\'fa\\'96\\'7b}", u"\u65E5\u672C\n"},
      {"negative \\u and surrogate pair", R"({\rtf1 \u-10188?\u-8930? \u-10179?\u-8482?})", u"\U0001D11E \U0001F6DE\n"},
      {"\\uc2 skips a hex escape and a letter", "{\\rtf1\\uc2 \\u8364\\'80xy}", u"\u20ACy\n"},
      {"\\uc0 skips nothing", R"({\rtf1\uc0 \u233 e})", u"\u00E9e\n"},
      {"fallback skipping stops at a group end", R"({\rtf1{\uc3\u233 a}b})", u"\u00E9b\n"},
      {"skipped destinations",
       R"({\rtf1{\info{\title T}}{\colortbl;\red0;}{\stylesheet{\s0 Normal;}}{\header HEADER}{\footer F})"
       R"({\*\unknown U}{\*\bkmkstart b}body{\footnote\chftn FOOTNOTE}{\annotation A}})",
       u"body\n"},
      {"field keeps result, drops instruction",
       R"({\rtf1{\field{\*\fldinst { PAGE }}{\fldrslt 7}} {\field{\*\fldinst HYPERLINK "https://x.it"}{\fldrslt link}}})",
       u"7 link\n"},
      {"hidden and deleted text dropped", R"({\rtf1 a{\v hidden}b\deleted DELETED\deleted0 c{\revised ins}})",
       u"abcins\n"},
      {"list labels dropped", R"({\rtf1{\listtext\pard 1.\tab}item\par{\pntext 2.}next})", u"item\nnext\n"},
      {"table rows", R"({\rtf1\trowd A\cell B\cell\row\trowd C\cell\cell\row})", u"A\tB\nC\t\n"},
      {"shape text kept, shape result dropped",
       R"({\rtf1 x{\shp{\*\shpinst{\sp{\sn a}{\sv b}}{\shptxt BOX\par}}{\shprslt FALLBACK}}y})", u"xBOX\ny\n"},
      {"unicode pair with fallback group", R"({\rtf1{\upr{ANSI}{\*\ud{\u233?}}}})", u"\u00E9\n"},
      {"picture once, fallback copy not",
       R"({\rtf1 a{\*\shppict{\pict\pngblip 89504e47}}{\nonshppict{\pict\wmetafile8 0100}}b})", u"a\uFFFCb\n"},
      {"embedded object is one attachment", R"({\rtf1 a{\object\objemb{\*\objdata 01}{\result{\pict 00}}}b})",
       u"a\uFFFCb\n"},
      {"text after the root group is ignored", R"({\rtf1 a}trailing)", u"a\n"},
      {"unclosed groups keep what was read", R"({\rtf1 {\b a)", u"a\n"},
      {"empty document", R"({\rtf1})", u""},
  };
  // SCOPED_TRACE names the failing case, since every case shares one EXPECT_EQ.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(c.rtf), c.expected);
  }
}

// Expected sizes are half the \fs value (\fs24 gives 12, \fs40 gives 20). After \plain, bold is
// off and the family is expected back at Times even inside a group that chose \f1. A HYPERLINK
// field gives its target only to its result text.
TEST(RtfReader, RunAttributes) {
  const RichText rich = readRtf(
      R"({\rtf1{\fonttbl{\f0 Times;}{\f1 Courier New;}}\f0\fs24 plain {\b bold}{\i\fs40 big italic})"
      R"({\ul under\ulnone  not}{\b\i\f1 mono\plain  reset}{\field{\*\fldinst HYPERLINK "https://example.org"}{\fldrslt site}}})");
  // Reads the attributes at the first occurrence of needle in the text; each needle occurs once
  // there, because control words such as \plain never reach the text.
  auto at = [&](const QString& needle) { return rich.attributesAt(rich.text().indexOf(needle)); };
  EXPECT_FALSE(at("plain").bold);
  EXPECT_EQ(at("plain").fontSize, 12);
  EXPECT_EQ(at("plain").fontFamily, "Times");
  EXPECT_TRUE(at("bold").bold);
  EXPECT_TRUE(at("big").italic);
  EXPECT_EQ(at("big").fontSize, 20);
  EXPECT_TRUE(at("under").underline);
  EXPECT_FALSE(at("not").underline);
  EXPECT_TRUE(at("mono").bold);
  EXPECT_EQ(at("mono").fontFamily, "Courier New");
  EXPECT_FALSE(at("reset").bold);
  EXPECT_EQ(at("reset").fontFamily, "Times");
  EXPECT_EQ(at("site").link, "https://example.org");
  EXPECT_TRUE(at("reset").link.isEmpty());
}

// Each input must raise RtfError: 5000 nested groups exceed maxRtfGroupDepth, \bin99 asks for more
// bytes than remain, \bin-1 gives a negative length, \'4 ends inside a hex escape, \'zz is not
// hex, and the HTML has no RTF group at its start.
TEST(RtfReader, MalformedInputThrows) {
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 5000; ++i) deep += '{';
  const std::string cases[] = {
      deep,
      "{\\rtf1 \\bin99 abc}",
      "{\\rtf1 \\bin-1 abc}",
      "{\\rtf1 \\'4",
      "{\\rtf1 \\'zz}",
      "<html>not rtf</html>",
  };
  for (const std::string& rtf : cases) {
    SCOPED_TRACE(rtf.substr(0, 30));
    EXPECT_THROW(readRtf(rtf), RtfError);
  }
  std::string allowed = "{\\rtf1 ";
  // The root group plus maxRtfGroupDepth - 1 more makes exactly maxRtfGroupDepth open groups,
  // which is still accepted, so the limit is inclusive; the groups are left unclosed, which the
  // reader tolerates.
  for (int i = 0; i < maxRtfGroupDepth - 1; ++i) allowed += '{';
  allowed += "deep";
  EXPECT_EQ(text(allowed), u"deep\n");
}

TEST(RtfReader, ParametersAreClampedAndReadingIsDeterministic) {
  EXPECT_EQ(text(R"({\rtf1\fs99999999999999999999 a\uc99999999999 \u65 b})"), u"aA\n");
  const std::string rtf = "{\\rtf1\\ansicpg1250 \\'8a\\'9e x\\par y}";
  EXPECT_EQ(text(rtf), text(rtf));
  EXPECT_EQ(text(rtf), u"\u0160\u017E x\ny\n");
}

// Only real \pict destinations count. A \nonshppict copy falls back for the \shppict before it,
// \picw and its kin are other words, and \bin6 takes the six bytes \pict} as data, so neither the
// fake word nor that brace is parsed.
TEST(RtfReader, PictureCountIgnoresFallbackCopies) {
  struct Case {
    const char* name;
    std::string rtf;
    int count;
  };
  const Case cases[] = {
      {"none", R"({\rtf1 text})", 0},
      {"two plain pictures", R"({\rtf1{\pict 00}{\pict 11}})", 2},
      {"one shppict/nonshppict pair", R"({\rtf1{\*\shppict{\pict\pngblip 00}}{\nonshppict{\pict\wmetafile8 00}}})", 1},
      {"pict-like words are not pictures", R"({\rtf1{\picw100\pich100\picscalex90 x}})", 0},
      {"binary data hides a fake control word", "{\\rtf1{\\pict\\bin6 \\pict}}", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(countRtfPictures(c.rtf), c.count);
  }
}

}  // namespace
}  // namespace velquin
