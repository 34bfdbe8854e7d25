// SPDX-License-Identifier: GPL-3.0-or-later
// File names are bytes: a name that is not valid UTF-8, or that holds a line feed
// or a tab, is read and its copy written under the same bytes.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "library/analysis/DocumentAnalyzer.h"
#include "library/documents/QtFileName.h"
#include "library/pdf/ChildPageRenderer.h"
#include "library/redaction/Redactor.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

// Checks that originals whose file names are raw bytes are analysed and redacted into copies whose
// names keep those bytes with "_r" before the extension. The name bytes include a lone Latin-1 é,
// a line feed and a tab. The helpers write and read file contents through std::filesystem and
// std::string, so a name never has to pass through text decoding. The fixture makes subfolders
// under a QTemporaryDir and removes the whole tree itself on teardown. There are three cases: text
// files, a PNG with a finding built by hand, and a scanned PDF that is read by OCR, previewed
// through ChildPageRenderer and copied.
void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A plain white 64 × 48 PNG, encoded in memory. The image test supplies its finding itself, so no
// text is needed on it.
std::string pngBytes() {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

class ByteNames : public ::testing::Test {
 protected:
  // QTemporaryDir cannot remove files whose names are not UTF-8.
  void TearDown() override {
    // The error_code overload keeps teardown from throwing, and any failure to remove is ignored.
    std::error_code error;
    // The root path is converted with QFile::encodeName, so it is given as local 8-bit bytes.
    fs::remove_all(QFile::encodeName(root_.path()).toStdString(), error);
  }
  fs::path folder(const char* name) {
    // create_directories does nothing to a folder that already exists, so folder("fallback") can
    // be called on every loop pass and always returns the same folder.
    const fs::path made = fs::path(root_.path().toStdString()) / name;
    fs::create_directories(made);
    return made;
  }
  QTemporaryDir root_;
};

TEST_F(ByteNames, TextFilesAreReadAndCopiedUnderTheirOwnBytes) {
  const fs::path originals = folder("originals");
  const fs::path copies = folder("copies");
  struct Case {
    std::string name;
    std::string copyName;
  };
  // "\xe9" is é in Latin-1, a byte that is not valid UTF-8 on its own. The copy name inserts "_r"
  // just before ".txt".
  const Case cases[] = {
      {"caf\xe9.txt", "caf\xe9_r.txt"},
      {"line\nfeed.txt", "line\nfeed_r.txt"},
      {"tab\there.txt", "tab\there_r.txt"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    const fs::path original = originals / item.name;
    writeBytes(original, "Write to mario.rossi@example.com today\n");
    const AnalyzedDocument document = DocumentAnalyzer(DetectionOptions{}).analyzeSynchronously(original, {});
    ASSERT_EQ(document.pages.size(), 1u);
    // The one finding is the e-mail address in the line written above.
    ASSERT_EQ(document.pages.front().findings.size(), 1u);
    const RedactionResult result = Redactor::redact(document, document.pages.front().findings,
                                                    OutputDestination::folder(copies), folder("fallback"));
    EXPECT_EQ(result.outputURL, copies / item.copyName);
    EXPECT_FALSE(result.savedInFallback);
    // The address is replaced by [EMAIL] and every other byte is kept, including the final line
    // feed.
    EXPECT_EQ(readBytes(copies / item.copyName), "Write to [EMAIL] today\n");
    // The original keeps its bytes.
    EXPECT_EQ(readBytes(original), "Write to mario.rossi@example.com today\n");
  }
}

TEST_F(ByteNames, AnImageIsReadAndCopiedUnderItsOwnBytes) {
  const fs::path original = folder("originals") / "schermata\xe9.png";
  writeBytes(original, pngBytes());
  AnalyzedPage page;
  page.size = QSizeF(64, 48);
  page.source = TextSource::ocr;
  page.text = QStringLiteral("a@b.it");
  page.findings.push_back(Finding{0, 0, Detection{DetectionCategory::email, Utf16Range{0, 6}, u"a@b.it"},
                                  {NormalizedRect{0.1, 0.1, 0.5, 0.2}}});
  const AnalyzedDocument document{original, SupportedFileKind::image, "image/png", {page}, 0};
  const fs::path copies = folder("copies");
  const RedactionResult result =
      Redactor::redact(document, page.findings, OutputDestination::folder(copies), folder("fallback"));
  EXPECT_EQ(result.outputURL, copies / "schermata\xe9_r.png");
  EXPECT_EQ(result.redactedCount, 1);
  const std::string copy = readBytes(result.outputURL);
  const QImage image = QImage::fromData(QByteArray::fromStdString(copy), "PNG");
  ASSERT_FALSE(image.isNull());
  // Pixel (20, 8) lies at 20 / 64 ≈ 0.31 across and 8 / 48 ≈ 0.17 down, inside the finding's box,
  // so it must now be black on the white page.
  EXPECT_EQ(image.pixel(20, 8), qRgb(0, 0, 0));
}

// A scanned PDF's pages are drawn in the render child, which opens no path of this
// process's: a name that is not UTF-8 is read by text recognition, previewed and
// copied as a UTF-8 one is.
TEST_F(ByteNames, AScannedPdfIsReadPreviewedAndCopiedUnderItsOwnBytes) {
  const QString iban = QStringLiteral("IT60 X054 2811 1010 0000 0123 456");
  const fs::path scans = folder("scans");
  const QString png = QString::fromStdString((scans / "scan.png").string());
  const QString scanned = QString::fromStdString((scans / "scan.pdf").string());
  // img2pdf wraps the picture as an image-only page. The PDF therefore has no text layer, and its
  // IBAN can only be found by OCR.
  ASSERT_TRUE(testing::drawText({640, 120}, {QStringLiteral("Coordinate bancarie"), iban}).save(png));
  testing::runToolOrFail("img2pdf", {png, "-o", scanned});
  const std::string scan = readBytes(scanned.toStdString());
  ASSERT_TRUE(scan.starts_with("%PDF"));
  struct Case {
    std::string name;
    std::string copyName;
  };
  // The first name holds é as valid UTF-8 (C3 A9) and the second as the lone Latin-1 byte, so both
  // kinds of name go through the same path.
  const Case cases[] = {
      {"scansione \xc3\xa9.pdf", "scansione \xc3\xa9_r.pdf"},
      {"scansione \xe9.pdf", "scansione \xe9_r.pdf"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    const fs::path original = folder("originals") / item.name;
    // The same scan bytes are written under each name, so the results differ only by name.
    writeBytes(original, scan);
    const AnalyzedDocument document = DocumentAnalyzer(DetectionOptions{}).analyzeSynchronously(original, {});
    ASSERT_EQ(document.pages.size(), 1u);
    EXPECT_EQ(document.pages.front().source, TextSource::ocr);
    const std::vector<Finding> findings = document.allFindings();
    ASSERT_EQ(findings.size(), 1u) << document.pages.front().text.toStdString();
    EXPECT_EQ(findings.front().detection.category, DetectionCategory::iban);

    // The renderer is given name.text() rather than the filesystem path.
    const QtFileName name(original);
    const std::optional<QImage> preview = ChildPageRenderer().thumbnail(name.text(), SupportedFileKind::pdf, 0, 640);
    ASSERT_TRUE(preview);
    // Capping the long side at 640 gives back 640 × 120, the size the picture was drawn at.
    EXPECT_EQ(preview->size(), QSize(640, 120));

    const fs::path copies = folder("copies");
    const RedactionResult result =
        Redactor::redact(document, findings, OutputDestination::folder(copies), folder("fallback"));
    EXPECT_EQ(result.outputURL, copies / item.copyName);
    EXPECT_EQ(result.redactedCount, 1);
    EXPECT_TRUE(readBytes(copies / item.copyName).starts_with("%PDF"));
    // Redaction leaves the original's bytes unchanged.
    EXPECT_EQ(readBytes(original), scan);
  }
}

}  // namespace
}  // namespace velquin
