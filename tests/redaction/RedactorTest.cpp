// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/Redactor.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include "library/documents/AnalysisError.h"
#include "library/redaction/FileError.h"
#include "tests/redaction/E2EScratch.h"
#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using testing::ScratchFolders;
using testing::TemporaryFolderOverride;
using testing::readWholeFile;
using testing::writeWholeFile;

// Builds a Finding whose detection covers the UTF-16 span of the first occurrence of `value` in
// `text`. For example, "two" in "one two three" gives the range {4, 7}. If `value` is absent, the
// expectation fails, and the range is then built from -1.
Finding finding(std::int64_t id, DetectionCategory category, const QString& text,
                const QString& value, std::vector<NormalizedRect> boxes = {},
                std::int64_t pageIndex = 0) {
  // indexOf returns the first occurrence, so two findings on a repeated value, like ids 0 and 3 on
  // "one" in the image test, get the same range.
  const qsizetype lower = text.indexOf(value);
  EXPECT_GE(lower, 0) << value.toStdString();
  return Finding{id, pageIndex,
                 Detection{category, Utf16Range{lower, lower + value.size()},
                           value.toStdU16String()},
                 std::move(boxes)};
}

// Wraps the text and findings in a one-page document whose page index and final field are 0.
AnalyzedDocument document(const QString& path, SupportedFileKind kind, const QString& type,
                          const QString& text, const std::vector<Finding>& findings,
                          QSizeF size = {}) {
  AnalyzedPage page;
  page.size = size;
  // Images are marked as read by OCR and everything else as plain text, matching the kinds the
  // tests pass.
  page.source = kind == SupportedFileKind::image ? TextSource::ocr : TextSource::plainText;
  page.text = text;
  page.findings = findings;
  return AnalyzedDocument{path.toStdString(), kind, type, {page}, 0};
}

// Each test gets scratch folders and points the temporary folder at their tmp folder, so
// expectNoLeftovers can check that redaction removed its work folder.
class RedactorTest : public ::testing::Test {
 protected:
  ScratchFolders folders_;
  // Members are initialised in declaration order, so folders_ must stay above tmp_, which reads
  // folders_.tmp().
  TemporaryFolderOverride tmp_{folders_.tmp()};

  void expectNoLeftovers() {
    EXPECT_TRUE(testing::workFolderLeftoversIn(folders_.tmp()).isEmpty());
  }
};

// One text round trip: the bytes written as the original, the text analysis would have decoded
// from them, the category and value pairs to redact, and the name and bytes the copy must have.
struct TextCase {
  const char* name;
  const char* file;
  QByteArray original;
  QString analysedText;
  std::vector<std::pair<DetectionCategory, QString>> chosen;
  const char* copyName;
  QByteArray copy;
};

TEST_F(RedactorTest, TextCopiesAreUtf8WithPlaceholders) {
  using enum DetectionCategory;
  // Latin-1 "è" must come out as UTF-8, and CRLF is kept. UTF-16 with a byte-order mark comes out
  // as UTF-8 without one. A dot-file is named "env_r.env". Spans that touch, [0,14) and [14,17),
  // each get their own placeholder with nothing left between them.
  const TextCase cases[] = {
      {"latin-1 without findings", "caffe.txt", "caff\xE8\r\n", QStringLiteral(u"caffè\r\n"), {},
       "caffe_r.txt", "caff\xC3\xA8\r\n"},
      {"utf-16 with a mark", "conto.csv",
       QByteArray("\xFF\xFE" "I\0B\0A\0N\0;\0I\0T\0006\0" "0\0", 20), "IBAN;IT60",
       {{iban, "IT60"}}, "conto_r.csv", "IBAN;[IBAN]"},
      {"dot-env file", ".env", "TOKEN=abc\nMAIL=a@b.it\n", "TOKEN=abc\nMAIL=a@b.it\n",
       {{secret, "abc"}, {email, "a@b.it"}}, "env_r.env", "TOKEN=[API KEY]\nMAIL=[EMAIL]\n"},
      {"custom term and touching spans", "note.md", "Progetto Falco+39", "Progetto Falco+39",
       {{customTerm, "Progetto Falco"}, {phone, "+39"}}, "note_r.md", "[REDACTED][PHONE]"},
  };
  for (const TextCase& c : cases) {
    const QString original = folders_.original(c.file);
    ASSERT_TRUE(writeWholeFile(original, c.original));
    std::vector<Finding> findings;
    for (const auto& [category, value] : c.chosen) {
      // Ids are the running index, so each case numbers its findings from 0.
      findings.push_back(finding(std::int64_t(findings.size()), category, c.analysedText, value));
    }
    const RedactionResult result = Redactor::redact(
        document(original, SupportedFileKind::text, "text/plain", c.analysedText, findings),
        findings, OutputDestination::folder(folders_.destination().toStdString()),
        folders_.fallback().toStdString());
    EXPECT_EQ(result.outputURL.filename().string(), c.copyName) << c.name;
    EXPECT_EQ(result.outputURL.parent_path().string(), folders_.destination().toStdString());
    EXPECT_EQ(result.redactedCount, std::int64_t(findings.size())) << c.name;
    // Text copies have no boxes, frames or images, so every such counter must be zero.
    EXPECT_EQ(result.notCoveredCount + result.droppedFrames + result.removedImages, 0);
    EXPECT_FALSE(result.savedInFallback);
    EXPECT_EQ(readWholeFile(QString::fromStdString(result.outputURL.string())), c.copy) << c.name;
    // The original's bytes are compared after redaction to show that only the copy was written.
    EXPECT_EQ(readWholeFile(original), c.original) << "the original is never written";
  }
  expectNoLeftovers();
}

TEST_F(RedactorTest, ImageCopyCountsBoxesAndKeepsAlphaAndExtension) {
  // A transparent ARGB picture lets the test check that the copy keeps an alpha channel outside
  // the burnt boxes.
  QImage picture(200, 100, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  const QString original = folders_.original("Scan.PNG");
  ASSERT_TRUE(picture.save(original, "png"));
  const QString text = "one two three";
  // Boxes are normalised to the 200 x 100 page. {0.1, 0.1, 0.2, 0.2} covers x 20 to 60 and y 10 to
  // 30, which holds pixel (40, 20). {0.5, 0.5, 0.2, 0.2} covers x 100 to 140 and y 50 to 70, which
  // holds pixel (120, 60).
  const std::vector<Finding> findings{
      finding(0, DetectionCategory::email, text, "one", {{0.1, 0.1, 0.2, 0.2}}),
      finding(1, DetectionCategory::email, text, "two", {{0.5, 0.5, 0.2, 0.2}}),
      finding(2, DetectionCategory::email, text, "three"),
      // Boxes of no area, as a reading of sideways text gives: nothing is covered.
      finding(3, DetectionCategory::email, text, "one", {{0.3, 0.1, 0.0, 0.2}, {0.4, 0.1, 0.0, 0.2}}),
      finding(4, DetectionCategory::email, text, "two", {{0.3, 0.5, 0.2, 0.0}}),
  };
  const AnalyzedDocument analysed =
      document(original, SupportedFileKind::image, "image/png", text, findings, QSizeF(200, 100));
  // Three findings are unlocated: id 2 has no box, and ids 3 and 4 have only boxes of zero width
  // or height.
  EXPECT_EQ(analysed.unlocatedFindings().size(), 3u);
  const RedactionResult result = Redactor::redact(
      analysed, findings, OutputDestination::folder(folders_.destination().toStdString()),
      folders_.fallback().toStdString());
  EXPECT_EQ(result.outputURL.filename().string(), "Scan_r.PNG");
  EXPECT_EQ(result.redactedCount, 2);
  // The two located findings count as redacted, and the three unlocated ones count as not covered.
  EXPECT_EQ(result.notCoveredCount, 3);
  EXPECT_EQ(result.droppedFrames, 0);

  QImageReader reader(QString::fromStdString(result.outputURL.string()));
  // The copy keeps the PNG format even though the name's extension is upper case, and the "_r"
  // suffix goes before that extension.
  EXPECT_EQ(reader.format(), "png");
  const QImage copy = reader.read();
  ASSERT_FALSE(copy.isNull());
  EXPECT_TRUE(copy.hasAlphaChannel());
  EXPECT_EQ(copy.pixel(40, 20), qRgba(0, 0, 0, 255));
  EXPECT_EQ(copy.pixel(120, 60), qRgba(0, 0, 0, 255));
  // Pixel (190, 5) lies outside both boxes, so it must stay fully transparent.
  EXPECT_EQ(qAlpha(copy.pixel(190, 5)), 0);
  expectNoLeftovers();
}

TEST_F(RedactorTest, FailuresLeaveNoCopyAndNoWorkFolder) {
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(Qt::white);
  const QString image = folders_.original("photo.jpg");
  ASSERT_TRUE(picture.save(image, "jpeg"));
  const AnalyzedDocument photo =
      document(image, SupportedFileKind::image, "image/jpeg", "", {}, QSizeF(64, 64));
  const QString text = folders_.original("notes.txt");
  ASSERT_TRUE(writeWholeFile(text, "abc"));

  // A truncated image.
  QByteArray bytes = readWholeFile(image);
  // The file is cut to a third of its bytes after the document was built, so only redaction can
  // notice it is unreadable.
  ASSERT_TRUE(writeWholeFile(image, bytes.left(bytes.size() / 3)));
  // A try/catch is used instead of EXPECT_THROW so the error's case can also be checked.
  try {
    Redactor::redact(photo, {}, OutputDestination::folder(folders_.destination().toStdString()),
                     folders_.fallback().toStdString());
    ADD_FAILURE() << "a truncated image was redacted";
  } catch (const AnalysisError& error) {
    EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable);
  }

  // Findings that do not fit the text.
  const Finding foreign{0, 0, Detection{DetectionCategory::iban, {2, 9}, u"x"}, {}};
  EXPECT_THROW(Redactor::redact(document(text, SupportedFileKind::text, "text/plain", "abc",
                                         {foreign}),
                                {foreign},
                                OutputDestination::folder(folders_.destination().toStdString()),
                                folders_.fallback().toStdString()),
               AnalysisError);

  // No destination, and a regular file where the fallback folder should be.
  const QString blocked = folders_.root() + "/blocked";
  // The destination folder does not exist, and the fallback's parent is a regular file, so neither
  // place can take the copy and a FileError is expected.
  ASSERT_TRUE(writeWholeFile(blocked, "not a folder"));
  EXPECT_THROW(Redactor::redact(document(text, SupportedFileKind::text, "text/plain", "abc", {}),
                                {}, OutputDestination::folder((folders_.root() + "/gone").toStdString()),
                                (blocked + "/fallback").toStdString()),
               FileError);

  // None of the three failures may leave a copy in the destination or in the fallback.
  EXPECT_TRUE(testing::entriesOf(folders_.destination()).isEmpty());
  EXPECT_TRUE(testing::entriesOf(folders_.fallback()).isEmpty());
  expectNoLeftovers();
}

TEST_F(RedactorTest, PlacementNumbersNamesAndFallsBack) {
  const QString original = folders_.original("Invoice.txt");
  ASSERT_TRUE(writeWholeFile(original, "x"));
  const AnalyzedDocument invoice =
      document(original, SupportedFileKind::text, "text/plain", "x", {});
  const std::filesystem::path fallback = folders_.fallback().toStdString();

  // With no collision, the copy sits beside the original as "Invoice_r.txt".
  RedactionResult first = Redactor::redactNextToOriginal(invoice, {}, fallback);
  EXPECT_EQ(first.outputURL.string(), (folders_.originals() + "/Invoice_r.txt").toStdString());
  EXPECT_FALSE(first.savedInFallback);
  // "Invoice_r.txt" already exists and "Invoice_r 2.txt" is taken here, so the next copy must be
  // numbered 3.
  ASSERT_TRUE(writeWholeFile(folders_.originals() + "/Invoice_r 2.txt", "taken"));
  RedactionResult third = Redactor::redactNextToOriginal(invoice, {}, fallback);
  EXPECT_EQ(third.outputURL.filename().string(), "Invoice_r 3.txt");

  // A destination folder that is missing sends the copy to the fallback folder.
  RedactionResult deleted = Redactor::redact(
      invoice, {}, OutputDestination::folder((folders_.root() + "/deleted").toStdString()),
      fallback);
  EXPECT_TRUE(deleted.savedInFallback);
  EXPECT_EQ(deleted.outputURL.parent_path(), fallback);

  // tmp_ has made this folder the temporary folder, so an original inside it is treated as
  // transient and its copy goes to the fallback.
  const QString temporary = folders_.tmp() + "/Dropped.txt";
  ASSERT_TRUE(writeWholeFile(temporary, "y"));
  RedactionResult transient = Redactor::redactNextToOriginal(
      document(temporary, SupportedFileKind::text, "text/plain", "y", {}), {}, fallback);
  EXPECT_TRUE(transient.savedInFallback);
  EXPECT_EQ(transient.outputURL.filename().string(), "Dropped_r.txt");
  expectNoLeftovers();
}

}  // namespace
}  // namespace velquin
