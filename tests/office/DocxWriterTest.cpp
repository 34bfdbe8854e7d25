// SPDX-License-Identifier: GPL-3.0-or-later
// The docx copy, checked by our reader and by independent tools (python-docx,
// docx2txt, unzip, xmllint).
#include "DocTestFiles.h"
#include "library/office/DocxReader.h"
#include "library/office/DocxWriter.h"
#include "library/office/WordDocument.h"
#include "library/office/ZipArchive.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace velquin {
namespace {

using namespace velquin::testing;

// Result of one external program run; exitCode keeps -1 when the process did not exit normally, so
// it never equals a successful 0 by accident.
struct ToolResult {
  int exitCode = -1;
  QString output;
};

// Starts the program, waits up to 60000 ms for it to finish, and keeps only standard output
// decoded as UTF-8, so anything printed on standard error takes no part in the comparisons.
ToolResult runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  // A crashed process is mapped to -1 so that callers checking for exit code 0 see a failure
  // rather than an exit code the crash left behind.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput())};
}

// Serializes the text with docxData and writes the bytes to folder/name, returning that path so
// external tools can open the file.
std::filesystem::path writeCopy(const RichText& text, const std::filesystem::path& folder, const std::string& name) {
  const QByteArray bytes = docxData(text);
  const std::filesystem::path path = folder / name;
  // QByteArray::size is signed, so it is cast to the unsigned length string_view takes.
  writeBytes(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return path;
}

// Drops every U+FFFC object character; the docx copy carries no attachments, so this is the text a
// copy is expected to read back as.
QString withoutObjects(QString text) { return text.remove(QChar(0xFFFC)); }

// For each fixture format, loads the source, writes a docx copy, and checks that our reader,
// python-docx, docx2txt and unzip all agree on that copy.
TEST(DocxWriter, CopiesOfTheFixturesOpenInOtherToolsAndReadBackIdentically) {
  const std::filesystem::path folder = scratchFolder("docx-writer-fixtures");
  for (const WordFixture& fixture : wordFixtures()) {
    // One loop covers all fixture formats, so failures are labelled with the format being checked.
    SCOPED_TRACE(fixture.format);
    const RichText source = loadWordDocument(fixturePath(std::string("source.") + fixture.format), fixture.type);
    const std::filesystem::path copy = writeCopy(source, folder, std::string("copy-") + fixture.format + ".docx");
    const QString file = QString::fromStdString(copy.string());

    const QString expected = withoutObjects(source.text());
    // The copy is always read back with the docx type, whatever format the fixture came from.
    EXPECT_EQ(loadWordDocument(copy, docxType).text(), expected);

    // python-docx joins paragraph texts with newlines and print adds one more, so for a text whose
    // paragraphs each end in \n the output matches it exactly.
    const ToolResult python = runTool(QStringLiteral("/usr/bin/python3"),
                                      {QStringLiteral("-c"),
                                       QStringLiteral("import docx,sys; print(\"\\n\".join(p.text for p in "
                                                      "docx.Document(sys.argv[1]).paragraphs))"),
                                       file});
    // ASSERT returns from the whole test when Python or python-docx fails, since the output
    // compared next would be meaningless.
    ASSERT_EQ(python.exitCode, 0);
    QString shown = expected;
    // The reader gives U+2028 for a line break inside a paragraph, which python-docx prints as a
    // newline, so both are brought to \n before comparing.
    shown.replace(QChar(0x2028), QChar(u'\n'));
    EXPECT_EQ(python.output, shown);

    const ToolResult plain = runTool(QStringLiteral("docx2txt"), {file, QStringLiteral("-")});
    ASSERT_EQ(plain.exitCode, 0);
    // docx2txt lays out paragraphs and breaks differently, so both sides are compared after
    // simplified(), which trims the ends and collapses each run of whitespace to one space.
    EXPECT_EQ(plain.output.simplified(), shown.simplified());

    // unzip -Z1 prints only entry names, one per line; the copy must hold exactly these three
    // parts, in this order.
    const ToolResult listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file});
    EXPECT_EQ(listing.output.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
    // unzip -tq tests every entry's data and exits with 0 only when the whole archive checks out.
    EXPECT_EQ(runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), file}).exitCode, 0);
  }
}

// One text with styled, linked, attachment and plain runs; checks byte-identical output on a
// second call, no link, tooltip or object character in the XML, and run formatting surviving a
// round trip.
TEST(DocxWriter, OutputIsDeterministicAndKeepsRunAttributesOnly) {
  RichText text;
  RichTextAttributes styled;
  styled.bold = true;
  styled.italic = true;
  styled.underline = true;
  styled.fontSize = 13.5;
  styled.fontFamily = QStringLiteral("Noto \"Sans\" & <Co>");
  RichTextAttributes linked;
  linked.link = QStringLiteral("https://secret.example/token");
  linked.tooltip = QStringLiteral("tooltip-text");
  RichTextAttributes picture;
  picture.attachment = true;
  text.append(QStringLiteral("  two  spaces <&> \"quoted\"\t"), styled);
  text.append(QStringLiteral("link"), linked);
  text.append(u'\uFFFC', picture);
  text.append(QStringLiteral("\n\nafter\u2028break\n"), {});

  const QByteArray first = docxData(text);
  // Equal bytes from two calls mean nothing that varies between calls, such as a clock reading,
  // may enter the archive.
  EXPECT_EQ(docxData(text), first);

  const ZipArchive archive(std::vector<std::uint8_t>(first.begin(), first.end()));
  const std::string xml = *packagePart(archive, "word/document.xml");
  // The link target and tooltip must be dropped entirely: neither their text nor any hyperlink
  // element may appear.
  EXPECT_EQ(xml.find("secret.example"), std::string::npos);
  EXPECT_EQ(xml.find("tooltip-text"), std::string::npos);
  EXPECT_EQ(xml.find("hyperlink"), std::string::npos);
  // These three bytes are U+FFFC in UTF-8; the attachment character must not reach the XML at all.
  EXPECT_EQ(xml.find("\xEF\xBF\xBC"), std::string::npos);
  // The "\n\n" in the last run yields an empty paragraph, written as a self-closing element.
  EXPECT_NE(xml.find("<w:p/>"), std::string::npos);

  const RichText back = readDocx(archive);
  // Spaces, tab, quotes and markup characters come back unchanged, the object character is gone,
  // and U+2028 remains a break inside its paragraph.
  EXPECT_EQ(back.text(), QStringLiteral("  two  spaces <&> \"quoted\"\tlink\n\nafter\u2028break\n"));
  const RichTextAttributes a = back.attributesAt(0);
  EXPECT_TRUE(a.bold && a.italic && a.underline);
  EXPECT_EQ(a.fontSize, 13.5);
  EXPECT_EQ(a.fontFamily, styled.fontFamily);
  // The link text reads back, but with no link attribute.
  EXPECT_TRUE(back.attributesAt(back.text().indexOf(QStringLiteral("link"))).link.isEmpty());
}

// Puts every UTF-16 code unit, lone surrogates and a surrogate pair into one paragraph, then
// checks that xmllint accepts document.xml and which characters survive the round trip.
TEST(DocxWriter, EveryCodeUnitGivesWellFormedXml) {
  QString all;
  // A char32_t counter lets c <= 0xFFFF become false; a 16-bit counter would wrap at 0xFFFF and
  // never end.
  for (char32_t c = 0; c <= 0xFFFF; ++c) all.append(QChar(static_cast<char16_t>(c)));
  // Lone high and low surrogates between letters; the later check for "xyz" requires both to be
  // dropped without losing their neighbours.
  all += QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDFFF) + QStringLiteral("z");
  // A character outside the BMP, stored as a valid surrogate pair, which must survive whole.
  all += QString::fromUtf8("𝄞\n");
  RichText text;
  text.append(all, {});
  const QByteArray bytes = docxData(text);
  const ZipArchive archive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const std::filesystem::path folder = scratchFolder("docx-writer-all-characters");
  // xmllint reads a file, so the part is written out on its own before checking it.
  writeBytes(folder / "document.xml", *packagePart(archive, "word/document.xml"));
  EXPECT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"),
                                                 QString::fromStdString((folder / "document.xml").string())})
                .exitCode,
            0);

  // Code units XML 1.0 cannot hold, such as U+0001 and U+FFFE, and the object character must be
  // absent, while ordinary ones like U+00A0 followed by U+00A1 stay in sequence.
  const QString back = readDocx(archive).text();
  EXPECT_TRUE(back.contains(QStringLiteral("xyz")));
  EXPECT_TRUE(back.contains(QString::fromUtf8("𝄞")));
  EXPECT_FALSE(back.contains(QChar(0xFFFE)));
  EXPECT_FALSE(back.contains(QChar(0xFFFC)));
  EXPECT_FALSE(back.contains(QChar(0x0001)));
  EXPECT_TRUE(back.contains(QStringLiteral("\u00A0\u00A1")));
}

// An empty RichText still yields an archive the reader opens, with empty text.
TEST(DocxWriter, EmptyTextGivesAValidDocumentWithoutParagraphs) {
  const QByteArray bytes = docxData(RichText{});
  const ZipArchive archive(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_TRUE(readDocx(archive).text().isEmpty());
}

}  // namespace
}  // namespace velquin
