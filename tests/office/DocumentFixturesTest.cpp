// SPDX-License-Identifier: GPL-3.0-or-later
// The four LibreOffice conversions of one source document read into the same text.
#include "DocTestFiles.h"
#include "library/office/WordDocument.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <map>

namespace velquin {
namespace {

using namespace velquin::testing;

QString collapsed(const QString& text) {
  QString out;
  bool space = false;
  for (const QChar c : text) {
    // The placeholder is skipped without clearing `space`, so white space on both sides of a
    // picture still collapses to a single space.
    if (c.unicode() == 0xFFFC) continue;
    if (u_isUWhiteSpace(c.unicode())) {
      space = true;
      continue;
    }
    if (space && !out.isEmpty()) out += u' ';
    space = false;
    out += c;
  }
  return out;
}

TEST(DocumentFixtures, EachFormatReadsItsExpectedMainStory) {
  for (const WordFixture& fixture : wordFixtures()) {
    SCOPED_TRACE(fixture.format);
    const std::filesystem::path path = fixturePath(std::string("source.") + fixture.format);
    const QString text = loadWordDocument(path, fixture.type).text();
    // fromStdString reads the expected-text file's bytes as UTF-8.
    const QString expected = QString::fromStdString(readBytes(fixturePath(std::string("source.") + fixture.format + ".expected.txt")));
    EXPECT_EQ(text, expected);
    // A second load of the same file must give identical text.
    EXPECT_EQ(loadWordDocument(path, fixture.type).text(), text);

    // Each of these strings must appear unchanged, covering table tabs and newlines, non-Latin
    // letters, non-BMP characters, NBSP, the soft hyphen, and a line break that becomes U+2028.
    for (const char* present : {"IT60X0542811101000000123456", "mario.rossi@example.com", "+39 02 1234 5678",
                                "Cell A1\tCell B1\nCell A2\tCell B2\n", "INSERTED-0815", "Nicolò", "𝄞",
                                "with\u00A0NBSP", "soft\u00ADhyphen", "First line\u2028second line\tafter tab."}) {
      EXPECT_TRUE(text.contains(QString::fromUtf8(present))) << present;
    }
    // U+1D11E lies outside the BMP, so QString stores it as the surrogate pair D834 DD1E. These
    // checks ensure the pair is neither split nor replaced, and that a plain space follows it.
    const qsizetype clef = text.indexOf(QString::fromUtf8("𝄞"));
    ASSERT_GE(clef, 0);
    EXPECT_EQ(text.at(clef).unicode(), 0xD834);
    EXPECT_EQ(text.at(clef + 1).unicode(), 0xDD1E);
    EXPECT_EQ(text.at(clef + 2), QChar(u' '));
    // Deleted revisions, footnotes, headers and field instructions must stay out of the main
    // story. Only field results may appear.
    for (const char* absent : {"DELETED-4711", "FOOTNOTE-TEXT", "HEADER-TEXT", "HYPERLINK", "PAGE"}) {
      EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    }
  }
}

TEST(DocumentFixtures, FormatsAgreeAfterWhiteSpaceCollapsing) {
  // Differences that the converter itself causes, as listed in the fixtures' README.
  const std::map<std::string, std::pair<QString, QString>> converterDifferences{
      {"odt", {QStringLiteral("Page 0 of"), QStringLiteral("Page 1 of")}}};
  // The docx text is the reference, so the docx pass of the loop compares it with itself.
  const QString reference = collapsed(loadWordDocument(fixturePath("source.docx"), docxType).text());
  for (const WordFixture& fixture : wordFixtures()) {
    SCOPED_TRACE(fixture.format);
    QString text = collapsed(loadWordDocument(fixturePath(std::string("source.") + fixture.format), fixture.type).text());
    // Only odt has a known difference. Its page-field rendering is swapped for docx's before
    // comparing, and the ASSERT makes sure the substitution really happened rather than being
    // silently skipped.
    const auto difference = converterDifferences.find(fixture.format);
    if (difference != converterDifferences.end()) {
      ASSERT_TRUE(text.contains(difference->second.first));
      text.replace(difference->second.first, difference->second.second);
    }
    EXPECT_EQ(text, reference);
  }
}

TEST(DocumentFixtures, PicturesAndLinksCarryTheirAttributes) {
  for (const WordFixture& fixture : wordFixtures()) {
    SCOPED_TRACE(fixture.format);
    const RichText rich = loadWordDocument(fixturePath(std::string("source.") + fixture.format), fixture.type);
    const std::vector<RichTextRange> attachments = rich.attachmentRanges();
    // Each fixture holds exactly one picture, and its range must cover a single U+FFFC character.
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(rich.text().mid(attachments[0].start, attachments[0].length), QString(QChar(0xFFFC)));
    const qsizetype link = rich.text().indexOf(QStringLiteral("our site"));
    // A link is checked at the first character of its text; the bold, italic and plain checks
    // below use the same lookup.
    EXPECT_EQ(rich.attributesAt(link).link, QStringLiteral("https://example.org/page"));
    EXPECT_TRUE(rich.attributesAt(rich.text().indexOf(QStringLiteral("bold words"))).bold);
    EXPECT_TRUE(rich.attributesAt(rich.text().indexOf(QStringLiteral("italic words"))).italic);
    EXPECT_FALSE(rich.attributesAt(rich.text().indexOf(QStringLiteral("Plain"))).bold);
  }
}

}  // namespace
}  // namespace velquin
