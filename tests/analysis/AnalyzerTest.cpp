// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <thread>

#include "library/documents/AnalysisError.h"
#include "library/analysis/DocumentAnalyzer.h"
#include "library/images/ImageWriter.h"
#include "tests/analysis/AnalyzerOutcome.h"
#include "tests/support/E2EPdfMaker.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// The environment is registered with gtest during static initialisation, and gtest sets it up
// before any test runs.
const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

using testing::analyzeWithProgress;
using testing::Outcome;

class AnalyzerTest : public ::testing::Test {
 protected:
  // This gives only a path; the file need not exist, as with x.qqq.
  QString file(const char* name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

// A GIF of `frames` frames written by the library's own GIF encoder.
QByteArray gifOf(int frames) {
  // The writer builds the GIF in memory, and finish returns its encoded bytes.
  ImageWriter writer("image/gif", {}, 0);
  for (int i = 0; i < frames; ++i) {
    // Each frame carries a different text.
    writer.addFrame(drawTextImage({QString("Frame %1").arg(i + 1)}, {200, 60}), 0.1);
  }
  return writer.finish();
}

TEST_F(AnalyzerTest, ImagePdfAndTextTable) {
  using Progress = std::vector<std::pair<int, int>>;
  ASSERT_TRUE(writeWholeFile(file("three.gif"), gifOf(3)));
  ASSERT_TRUE(drawTextImage({"one"}, {80, 40}).save(file("one.png"), "png"));
  PdfPage page;
  page.lines = {"Fattura numero 12345 del mese di maggio"};
  ASSERT_TRUE(writeWholeFile(file("one.pdf"), makeTextPdf({page})));
  ASSERT_TRUE(writeWholeFile(file("empty.txt"), {}));
  // The 0x80 byte must come back as U+0080, not as a euro sign.
  ASSERT_TRUE(writeWholeFile(file("latin1.txt"), "caff\xE8 \x80"));
  ASSERT_TRUE(writeWholeFile(file("utf8mark.txt"),
                             "\xEF\xBB\xBF"
                             "a\r\nb"));
  // The length of 6 is given because the bytes hold NULs: the UTF-16LE mark, then h and i.
  ASSERT_TRUE(writeWholeFile(file("utf16.txt"), QByteArray("\xFF\xFEh\0i\0", 6)));
  QImage stored(400, 200, QImage::Format_RGB32);
  stored.fill(Qt::white);
  ASSERT_TRUE(stored.save(file("turned.jpg"), "jpeg"));
  // EXIF orientation 6 calls for a quarter turn of the 400 x 200 picture, so the expected page
  // size is 200 x 400.
  ASSERT_EQ(
      runCommand("exiftool", {"-q", "-overwrite_original", "-Orientation#=6", file("turned.jpg")})
          .exitCode,
      0);

  // progress holds (pageIndex, pageCount) pairs; a set error marks a case that must fail; text is
  // set only for plain-text files, whose pages have size 0 x 0.
  const struct {
    const char* name;
    QString file;
    std::optional<AnalysisError::Case> error;
    Progress progress;
    int pages;
    QSizeF size;
    std::optional<QString> text;
  } cases[] = {
      {"3-frame GIF", file("three.gif"), {}, {{0, 3}, {1, 3}, {2, 3}}, 3, {200, 60}, {}},
      {"1-frame PNG", file("one.png"), {}, {}, 1, {80, 40}, {}},
      {"1-page PDF", file("one.pdf"), {}, {{0, 1}}, 1, {595.2756, 841.8898}, {}},
      {"empty text", file("empty.txt"), {}, {}, 1, {0, 0}, QString()},
      {"latin-1", file("latin1.txt"), {}, {}, 1, {0, 0}, QStringLiteral(u"caffè \u0080")},
      {"utf-8 mark stripped, CRLF kept",
       file("utf8mark.txt"),
       {},
       {},
       1,
       {0, 0},
       QStringLiteral("a\r\nb")},
      {"utf-16 mark stripped", file("utf16.txt"), {}, {}, 1, {0, 0}, QStringLiteral("hi")},
      {"orientation 6 swaps the size", file("turned.jpg"), {}, {}, 1, {200, 400}, {}},
      {"unknown extension, no file",
       file("x.qqq"),
       AnalysisError::Case::unsupportedType,
       {},
       0,
       {},
       {}},
  };
  // By the table, the GIF reports one step per frame and the PDF one per page, while the PNG and
  // the text files report none. The missing x.qqq fails as unsupportedType rather than unreadable,
  // from its extension alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = analyzeWithProgress(c.file);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.progress, c.progress);
    // A failed case has no document to check.
    if (!outcome.document) continue;
    const AnalyzedDocument& document = *outcome.document;
    ASSERT_EQ(int(document.pages.size()), c.pages);
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
      // Page indexes run 0, 1, 2 in order.
      EXPECT_EQ(document.pages[i].index, std::int64_t(i));
      EXPECT_EQ(document.pages[i].size, c.size);
    }
    // Plain text is kept exactly as decoded, and these texts yield no findings.
    if (c.text) {
      EXPECT_EQ(document.pages.front().text, *c.text);
      EXPECT_EQ(document.pages.front().source, TextSource::plainText);
      EXPECT_TRUE(document.allFindings().empty());
    }
    // None of these files embeds images.
    EXPECT_EQ(document.embeddedImageCount, 0);
  }
}

// Readings with a digit where a letter must stand: an Italian IBAN's check letter
// and a tax code's check letter. Recognised, they are repaired; written in a file,
// they are what the file says and are no identifiers.
TEST_F(AnalyzerTest, LookAlikesAreRepairedInRecognisedTextOnly) {
  // The first reading has the digit 0 where the IBAN's check letter stands after IT25. The second
  // ends in 1 where the tax code's check letter stands.
  const QStringList readings{"IBAN IT25 0030 6909 6061 0000 0012 345", "CF BNCLRA90A41F2051"};
  ASSERT_TRUE(writeWholeFile(file("typed.txt"), readings.join('\n').toUtf8()));
  PdfPage page;
  page.lines = {readings[0], readings[1]};
  ASSERT_TRUE(writeWholeFile(file("layer.pdf"), makeTextPdf({page})));
  ASSERT_TRUE(drawTextImage(readings, {900, 160}).save(file("drawn.png"), "png"));

  // The text file and the PDF's text layer are taken as written, so the look-alikes match no
  // identifier and nothing is found.
  for (const char* typed : {"typed.txt", "layer.pdf"}) {
    const Outcome outcome = analyzeWithProgress(file(typed));
    ASSERT_TRUE(outcome.document) << typed;
    EXPECT_TRUE(outcome.document->allFindings().empty()) << typed;
  }

  // Only the drawn picture is recognised. There the 0 becomes O and the final 1 becomes I, and
  // each finding has boxes on the picture.
  const Outcome drawn = analyzeWithProgress(file("drawn.png"));
  ASSERT_TRUE(drawn.document);
  std::vector<std::u16string> values;
  for (const Finding& finding : drawn.document->allFindings()) {
    values.push_back(finding.detection.value);
    EXPECT_FALSE(finding.boxes.empty()) << QString::fromStdU16String(finding.detection.value).toStdString();
  }
  EXPECT_EQ(values, (std::vector<std::u16string>{u"IT25 O030 6909 6061 0000 0012 345", u"BNCLRA90A41F205I"}))
      << drawn.document->pages[0].text.toStdString();
}

TEST_F(AnalyzerTest, WordAndWorkbookPagesHaveNoSizeAndNoBoxes) {
  // python-docx and openpyxl build both files. argv[1] and argv[4] are the two pictures, and
  // argv[2] and argv[3] are the outputs. The document holds one paragraph with both values, and
  // each of the two sheets holds both values in two cells.
  const QString script = QString(R"(
import sys, docx, openpyxl
from docx.shared import Inches
d = docx.Document()
d.add_paragraph("IBAN %1 mail %2")
d.add_picture(sys.argv[1], width=Inches(1))
d.add_picture(sys.argv[4], width=Inches(1))
d.save(sys.argv[2])
w = openpyxl.Workbook()
w.active.title = "Clienti"
w.active["A1"] = "%1"
w.active["B2"] = "%2"
s = w.create_sheet("Fornitori")
s["A1"] = "%2"
s["C3"] = "%1"
w.save(sys.argv[3])
)")
                             .arg(kPlantedIban, kPlantedEmail);
  // These are two pictures of different colours, both placed in the document.
  QImage red(40, 40, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(file("pic.png"), "png"));
  QImage blue(40, 40, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(file("other.png"), "png"));
  const CommandResult made = runCommand(
      "/usr/bin/python3",
      {"-c", script, file("pic.png"), file("two.docx"), file("two.xlsx"), file("other.png")});
  // The script's standard error is shown if python3 or its modules fail.
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

  const Outcome word = analyzeWithProgress(file("two.docx"));
  ASSERT_TRUE(word.document);
  EXPECT_EQ(word.document->kind, SupportedFileKind::word);
  // The whole document is one page with no size; both pictures are counted, and the IBAN and the
  // mail are found.
  ASSERT_EQ(word.document->pages.size(), 1u);
  EXPECT_EQ(word.document->pages[0].size, QSizeF(0, 0));
  EXPECT_EQ(word.document->pages[0].source, TextSource::document);
  EXPECT_EQ(word.document->embeddedImageCount, 2);
  EXPECT_EQ(word.document->allFindings().size(), 2u);

  const Outcome sheets = analyzeWithProgress(file("two.xlsx"));
  ASSERT_TRUE(sheets.document);
  EXPECT_EQ(sheets.document->kind, SupportedFileKind::spreadsheet);
  // There is one page per sheet, labelled with the sheet's title in workbook order.
  ASSERT_EQ(sheets.document->pages.size(), 2u);
  EXPECT_EQ(sheets.document->pages[0].label, QString("Clienti"));
  EXPECT_EQ(sheets.document->pages[1].label, QString("Fornitori"));
  std::vector<std::int64_t> ids;
  for (const AnalyzedPage& page : sheets.document->pages) {
    EXPECT_EQ(page.size, QSizeF(0, 0));
    EXPECT_EQ(page.source, TextSource::cells);
    for (const Finding& finding : page.findings) {
      ids.push_back(finding.id);
      EXPECT_EQ(finding.pageIndex, page.index);
    }
  }
  // Two values on each of two sheets give four findings, numbered 0 to 3 across the whole
  // workbook.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{0, 1, 2, 3})) << "ids continue across the sheets";

  // Neither kind of file has page geometry, so no finding gets a box.
  for (const Outcome* outcome : {&word, &sheets}) {
    for (const Finding& finding : outcome->document->allFindings()) {
      EXPECT_TRUE(finding.boxes.empty());
    }
  }
}

TEST_F(AnalyzerTest, AnalyzeRunsOnAWorkerAndPassesErrorsThrough) {
  PdfPage page;
  page.lines = {"Fattura numero 12345 del mese di maggio"};
  ASSERT_TRUE(writeWholeFile(file("one.pdf"), makeTextPdf({page})));
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id worker;
  // The callback records the thread it runs on; future.get() below waits for the analysis before
  // worker is read.
  std::future<AnalyzedDocument> future = DocumentAnalyzer().analyze(
      file("one.pdf").toStdString(), [&worker](const DocumentAnalyzer::Step&) { worker = std::this_thread::get_id(); });
  const AnalyzedDocument document = future.get();
  EXPECT_EQ(document.pages.size(), 1u);
  EXPECT_NE(worker, caller);
  // A non-default id also shows that the callback ran at least once.
  EXPECT_NE(worker, std::thread::id());

  // The error thrown on the worker is stored in the future and rethrown by get().
  std::future<AnalyzedDocument> failing =
      DocumentAnalyzer().analyze(file("missing.qqq").toStdString());
  try {
    failing.get();
    // This is reached only if get returned instead of throwing.
    ADD_FAILURE() << "a file without a kind was analysed";
  } catch (const AnalysisError& error) {
    EXPECT_EQ(error.errorCase(), AnalysisError::Case::unsupportedType);
  }
}

}  // namespace
}  // namespace velquin
