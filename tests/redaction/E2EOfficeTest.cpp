// SPDX-License-Identifier: GPL-3.0-or-later
// Word-processing files and workbooks analysed and redacted through the harness,
// then searched with unzip and grep the way a recipient would.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>

#include "tests/office/support/DebianWorkbooks.h"
#include "tests/redaction/E2EHarness.h"
#include "tests/redaction/E2EScratch.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// Every entry of the archive, decompressed and concatenated.
QByteArray unzippedContent(const QString& archive) {
  // `unzip -p` writes every entry of the archive to standard output back to back, so one byte
  // search covers all parts at once. If unzip cannot start, runCommand leaves `out` empty.
  return runCommand("unzip", {"-p", archive}).out;
}

// `unzip -Z1` prints only entry names, one per line. SkipEmptyParts drops the blank piece after
// the final newline, so no empty entry name appears.
QStringList archiveEntries(const QString& archive) {
  return QString::fromUtf8(runCommand("unzip", {"-Z1", archive}).out)
      .split('\n', Qt::SkipEmptyParts);
}

// These are the raw UTF-16 code units in host byte order, two bytes per character. On a
// little-endian host, "AB" becomes the four bytes 41 00 42 00.
QByteArray utf16le(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The values of all findings of an analysis.
QStringList findingValues(const HarnessRun& analysis) {
  QStringList values;
  for (const QJsonValue& finding : analysis.json["findings"].toArray()) {
    values << finding["value"].toString();
  }
  return values;
}

// Each test gets fresh ScratchFolders, so the files makeOfficeFiles writes into originals() exist
// for that test alone.
class E2EOffice : public ::testing::Test {
 protected:
  // Writes, with python-docx and openpyxl, a docx and an xlsx carrying the planted
  // values and two different pictures.
  void makeOfficeFiles() {
    // argv[1] is the originals folder and argv[2:6] holds up to four planted lines. argv[3], the
    // second planted line, is written again into Fornitori!B2, so that value sits on both sheets
    // of Conti.xlsx.
    const QString script = QString(R"(
import sys, docx, openpyxl
from docx.shared import Inches
from openpyxl.drawing.image import Image
from PIL import Image as Picture
Picture.new("RGB", (40, 40), "red").save(sys.argv[1] + "/red.png")
Picture.new("RGB", (40, 40), "blue").save(sys.argv[1] + "/blue.png")
d = docx.Document()
for line in sys.argv[2:6]:
    d.add_paragraph(line)
p = d.add_paragraph("Nota: ")
p.add_run("Progetto Falco").bold = True
d.add_picture(sys.argv[1] + "/red.png", width=Inches(1))
d.add_picture(sys.argv[1] + "/blue.png", width=Inches(1))
d.save(sys.argv[1] + "/Lettera.docx")
w = openpyxl.Workbook()
w.active.title = "Clienti"
for row, line in enumerate(sys.argv[2:6], start=1):
    w.active.cell(row=row, column=1, value=line)
w.active.add_image(Image(sys.argv[1] + "/red.png"), "D2")
s = w.create_sheet("Fornitori")
s["B2"] = sys.argv[3]
s.add_image(Image(sys.argv[1] + "/blue.png"), "D4")
w.save(sys.argv[1] + "/Conti.xlsx")
)");
    // If python-docx, openpyxl or PIL is not installed, Python exits non-zero and its traceback
    // arrives in `err`, which the assertion prints.
    const CommandResult made = runCommand(
        "/usr/bin/python3", QStringList{"-c", script, folders_.originals()} + plantedLines());
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  }

  // Every redaction in this fixture passes the planted term, as the analyses do, so the findings
  // analysed and the values redacted are chosen the same way.
  HarnessRun redact(const QString& original) {
    return redactInto(original, folders_.destination(), folders_.fallback(), folders_.tmp(),
                      termOption_);
  }

  ScratchFolders folders_;
  const QStringList termOption_{"--term", kPlantedTerm};
};

TEST_F(E2EOffice, WordCopiesAreDocxWithoutAnyChosenValueOrPicture) {
  // An ASSERT inside makeOfficeFiles only returns from that helper. This wrapper turns a failed
  // generation into the end of the test.
  ASSERT_NO_FATAL_FAILURE(makeOfficeFiles());
  const QString fixtures = QStringLiteral(VELQUIN_FIXTURES) + "/word/";
  // Four fixture formats plus the generated Lettera.docx; whatever the input format, the copy must
  // be a docx.
  for (const QString& name : {QString("source.docx"), QString("source.odt"), QString("source.rtf"),
                              QString("source.doc"), QString("Lettera.docx")}) {
    SCOPED_TRACE(name.toStdString());
    // All fixtures are named "source", so each gets its suffix as a prefix. For example,
    // source.odt becomes odt-source.odt and its copy must be odt-source_r.docx, while Lettera.docx
    // keeps its own name.
    const QString local = name.startsWith("source") ? QFileInfo(name).suffix() + "-" + name : name;
    const QString original = folders_.original(local);
    // Lettera.docx already exists from makeOfficeFiles, so this copy is skipped for it, and an
    // existing original is never overwritten.
    if (!QFile::exists(original)) {
      ASSERT_TRUE(QFile::copy(fixtures + name, original));
    }
    const HarnessRun analysis = analyzeFile(original, termOption_);
    ASSERT_EQ(analysis.exitCode, 0) << analysis.describe().toStdString();
    EXPECT_EQ(analysis.json["kind"].toString(), "word");
    const QStringList values = findingValues(analysis);
    // Requiring at least two findings keeps the grep loop below from passing vacuously on an empty
    // list.
    EXPECT_GE(values.size(), 2) << analysis.describe().toStdString();

    const HarnessRun run = redact(original);
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    const QString copy = run.json["outputURL"].toString();
    EXPECT_EQ(QFileInfo(copy).fileName(), QFileInfo(local).completeBaseName() + "_r.docx");
    // Every finding must be redacted, and every embedded picture the analysis counted must be
    // reported as removed.
    EXPECT_EQ(run.json["redactedCount"].toInt(), values.size());
    EXPECT_EQ(run.json["removedImages"].toInt(), analysis.json["embeddedImageCount"].toInt());
    EXPECT_EQ(runCommand("unzip", {"-tq", copy}).exitCode, 0);
    for (const QString& value : values) {
      // The copy path and the value are passed as $0 and $1 rather than spliced into the script,
      // so the shell does not reinterpret them. `grep -cF` counts lines holding the value as a
      // fixed string and prints 0 when there are none; its exit code is not checked.
      const CommandResult grep =
          runCommand("sh", {"-c", "unzip -p \"$0\" | grep -cF \"$1\"", copy, value});
      EXPECT_EQ(grep.out.trimmed(), "0") << value.toStdString();
    }
    for (const QString& entry : archiveEntries(copy)) {
      // Pictures of a docx live under word/media, so no entry there means no picture file
      // survived.
      EXPECT_FALSE(entry.startsWith("word/media")) << entry.toStdString();
    }
  }
  // This analysis runs without the term only to read the picture count. Both pictures
  // makeOfficeFiles added must be seen, so the removedImages check above compared against 2 for
  // this file.
  const HarnessRun letter = analyzeFile(folders_.original("Lettera.docx"));
  EXPECT_EQ(letter.json["embeddedImageCount"].toInt(), 2);
}

TEST_F(E2EOffice, RtfPictureStoredTwiceCountsOnce) {
  // The single picture is stored twice, once in a \shppict group and once in a \nonshppict group.
  // Removing it must count as one picture, and the RTF original must still come out as a docx.
  const QByteArray rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 IBAN IT60X0542811101000000123456\\par "
      "{\\*\\shppict{\\pict\\pngblip\\picw1\\pich1 89504e470d0a1a0a}}"
      "{\\nonshppict{\\pict\\wmetafile8\\picw1\\pich1 0100090000}}\\par}";
  const QString original = folders_.original("Photo.rtf");
  ASSERT_TRUE(writeWholeFile(original, rtf));
  const HarnessRun run = redact(original);
  ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
  EXPECT_EQ(run.json["removedImages"].toInt(), 1);
  EXPECT_EQ(QFileInfo(run.json["outputURL"].toString()).fileName(), "Photo_r.docx");
}

TEST_F(E2EOffice, WorkbookCopiesHoldNoChosenValueInAnyEncoding) {
  ASSERT_NO_FATAL_FAILURE(makeOfficeFiles());
  const QString original = folders_.original("Conti.xlsx");
  const HarnessRun analysis = analyzeFile(original, termOption_);
  ASSERT_EQ(analysis.exitCode, 0) << analysis.describe().toStdString();
  // There is one page per sheet, labelled with the sheet name and kept in workbook order.
  ASSERT_EQ(analysis.json["pages"].toArray().size(), 2);
  EXPECT_EQ(analysis.json["pages"][0]["label"].toString(), "Clienti");
  EXPECT_EQ(analysis.json["pages"][1]["label"].toString(), "Fornitori");
  const QStringList values = findingValues(analysis);
  // Planted text is written into five cells: four lines on Clienti and a repeat of the second line
  // in Fornitori!B2.
  EXPECT_GE(values.size(), 5);

  const HarnessRun run = redact(original);
  ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
  const QString copy = run.json["outputURL"].toString();
  EXPECT_EQ(QFileInfo(copy).fileName(), "Conti_r.xlsx");
  int media = 0;
  // This counts the picture entries still present in the copy. The expectations below require the
  // copy to keep one xl/media entry per picture, and removedImages to equal exactly that number.
  for (const QString& entry : archiveEntries(copy)) media += entry.startsWith("xl/media/") ? 1 : 0;
  EXPECT_EQ(run.json["removedImages"].toInt(), media);
  EXPECT_EQ(media, 2);
  const QByteArray content = unzippedContent(copy);
  for (const QString& value : values) {
    // Each value is searched for as UTF-8 and as the two-byte form from utf16le, across the
    // decompressed bytes of every entry.
    EXPECT_FALSE(content.contains(value.toUtf8())) << value.toStdString();
    EXPECT_FALSE(content.contains(utf16le(value))) << value.toStdString();
  }
  // The IBAN is replaced by the visible marker rather than simply deleted.
  EXPECT_TRUE(content.contains("[IBAN]"));
}

TEST_F(E2EOffice, RealWorkbookLosesItsThumbnail) {
  // The test needs the Debian workbook set. deaths.xlsx is used because it carries a docProps
  // thumbnail; the check below fails the test early if it does not, so the test cannot pass on a
  // workbook that had no thumbnail to lose.
  VELQUIN_REQUIRE_DEBIAN_WORKBOOKS();
  const QString original = folders_.original("deaths.xlsx");
  ASSERT_TRUE(QFile::copy(
      QString::fromStdString(testing_support::debianWorkbooks().at("deaths.xlsx").string()),
      original));
  ASSERT_TRUE(archiveEntries(original).join(' ').contains("docProps/thumbnail"));
  const HarnessRun run = redact(original);
  ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
  // No entry whose name contains "thumbnail" may remain anywhere in the copy.
  for (const QString& entry : archiveEntries(run.json["outputURL"].toString())) {
    EXPECT_FALSE(entry.contains("thumbnail")) << entry.toStdString();
  }
}

}  // namespace
}  // namespace velquin
