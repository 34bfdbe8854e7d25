// SPDX-License-Identifier: GPL-3.0-or-later
// File names are bytes: a name that is not valid UTF-8, or that holds a line feed
// or a tab, is read and its copy written under the same bytes.
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "library/analysis/DocumentAnalyzer.h"
#include "library/redaction/Redactor.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
  fs::path folder(const char* name) {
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
    ASSERT_EQ(document.pages.front().findings.size(), 1u);
    const RedactionResult result = Redactor::redact(document, document.pages.front().findings,
                                                    OutputDestination::folder(copies), folder("fallback"));
    EXPECT_EQ(result.outputURL, copies / item.copyName);
    EXPECT_FALSE(result.savedInFallback);
    EXPECT_EQ(readBytes(copies / item.copyName), "Write to [EMAIL] today\n");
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
  EXPECT_EQ(image.pixel(20, 8), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace velquin
