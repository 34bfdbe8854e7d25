// SPDX-License-Identifier: GPL-3.0-or-later
// PDF originals (text layer, scanned, turned, A4, poster size) analysed and
// redacted through the harness, then checked with poppler-utils and tesseract.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/redaction/E2EHarness.h"
#include "tests/support/E2EPdfMaker.h"
#include "tests/redaction/E2EScratch.h"

namespace velquin {
namespace {

using namespace velquin::testing;

// Registered during static initialisation, so the environment is in place before any test draws
// its text images.
const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

// PdfPage::lines is a std::vector, so the QStringList is copied into one element by element.
std::vector<QString> plantedPdfLines() {
  std::vector<QString> lines;
  for (const QString& line : plantedLines()) lines.push_back(line);
  return lines;
}

// An A4 page of the planted lines drawn at 200 dpi, wrapped by img2pdf.
bool makeScannedPdf(const QString& file, const QString& scratch) {
  // 1654×2339 pixels at 200 dpi is 8.27×11.69 inches, an A4 sheet. 7874 dots per metre is
  // 200/0.0254, which records that resolution in the PNG.
  QImage page = drawTextImage(plantedLines(), {1654, 2339}, 44);
  page.setDotsPerMeterX(7874);
  page.setDotsPerMeterY(7874);
  const QString png = scratch + "/scan.png";
  // `&&` short-circuits, so img2pdf never runs if the PNG could not be saved. `--pagesize A4`
  // fixes the page size.
  return page.save(png, "png") &&
         runCommand("img2pdf", {"--pagesize", "A4", png, "-o", file}).exitCode == 0;
}

struct PdfCase {
  const char* name;
  const char* file;
  std::function<bool(const QString&, const QString&)> make;
  // Expected pixel size of each page's image, in page order, compared with the pdfimages rows of
  // the copy.
  std::vector<std::pair<int, int>> imageSizes;  // per page
  // The value expected in the first page's "source" field of the analysis.
  const char* source;
};

bool writePdf(const QString& file, const std::vector<PdfPage>& pages, PdfOptions options = {}) {
  return writeWholeFile(file, makeTextPdf(pages, options));
}

// The pixel sizes of the images pdfimages lists, and their encodings.
std::vector<std::tuple<int, int, QString>> listedImages(const QString& pdf) {
  // Matches a `pdfimages -list` row of type "image" and captures its width, height and encoding.
  // Header lines, separator lines and rows of other types such as smask do not match and are
  // skipped.
  static const QRegularExpression row(
      "^\\s*\\d+\\s+\\d+\\s+image\\s+(\\d+)\\s+(\\d+)\\s+\\S+\\s+\\d+\\s+\\d+\\s+(\\S+)");
  std::vector<std::tuple<int, int, QString>> images;
  for (const QString& line : QString::fromUtf8(runCommand("pdfimages", {"-list", pdf}).out)
                                 .split('\n', Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = row.match(line);
    if (match.hasMatch()) {
      images.emplace_back(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3));
    }
  }
  return images;
}

class E2EPdf : public ::testing::Test {
 protected:
  ScratchFolders folders_;
  QTemporaryDir scratch_;
  const QStringList termOption_{"--term", kPlantedTerm};
};

TEST_F(E2EPdf, CopiesAreFlatImagesWithEveryValueCovered) {
  PdfPage a4;
  a4.lines = plantedPdfLines();
  a4.fontSize = 14;
  a4.lineHeight = 20;
  PdfPage turned = a4;
  turned.rotate = 90;
  PdfPage poster = a4;
  poster.width = 2000;
  poster.height = 1000;
  const PdfCase cases[] = {
      {"text with link and outline",
       "Invoice.pdf",
       [&](const QString& f, const QString&) {
         // Two A4 pages with two PdfOptions flags. The case name ties them to a link and an
         // outline, and the /Annots, /URI and /Outlines checks below search for these in the copy.
         return writePdf(f, {a4, a4}, {true, false});
       },
       {{2480, 3508}, {2480, 3508}},
       "pdfText"},
      {"scanned", "Scan.pdf", makeScannedPdf, {{2480, 3508}}, "ocr"},
      {"turned by 90",
       "Turned.pdf",
       [&](const QString& f, const QString&) { return writePdf(f, {turned}); },
       {{3508, 2480}},
       "pdfText"},
      {"poster",
       "Poster.pdf",
       [&](const QString& f, const QString&) { return writePdf(f, {poster}); },
       {{5000, 2500}},
       "pdfText"},
  };
  for (const PdfCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString original = folders_.original(c.file);
    ASSERT_TRUE(c.make(original, scratch_.path()));

    const HarnessRun analysis = analyzeFile(original, termOption_);
    ASSERT_EQ(analysis.exitCode, 0) << analysis.describe().toStdString();
    ASSERT_EQ(analysis.json["pages"].toArray().size(), qsizetype(c.imageSizes.size()));
    EXPECT_EQ(analysis.json["pages"][0]["source"].toString(), c.source);
    QSet<QString> boxed;
    for (const QJsonValue& finding : analysis.json["findings"].toArray()) {
      // Only findings with boxes count, so an IBAN and an email must be located on the page, not
      // merely found in the text.
      if (!finding["boxes"].toArray().isEmpty()) boxed.insert(finding["category"].toString());
    }
    EXPECT_TRUE(boxed.contains("iban") && boxed.contains("email"))
        << analysis.describe().toStdString();

    const HarnessRun run = redactInto(original, folders_.destination(), folders_.fallback(),
                                      folders_.tmp(), termOption_);
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    const QString copy = run.json["outputURL"].toString();
    EXPECT_EQ(QFileInfo(copy).fileName(), QFileInfo(c.file).completeBaseName() + "_r.pdf");
    // Each finding must be either covered or reported as not covered, and none may be lost between
    // the two counts.
    EXPECT_EQ(run.json["redactedCount"].toInt() + run.json["notCoveredCount"].toInt(),
              analysis.json["findings"].toArray().size());

    const QByteArray text = runCommand("pdftotext", {copy, "-"}).out;
    // pdftotext may print only form feeds and newlines, which means no text layer survives in the
    // copy.
    for (char character : text) EXPECT_TRUE(character == '\f' || character == '\n');
    const QStringList fonts =
        QString::fromUtf8(runCommand("pdffonts", {copy}).out).split('\n', Qt::SkipEmptyParts);
    // pdffonts prints two header lines, and any further line would be a font left in the copy.
    EXPECT_EQ(fonts.size(), 2) << "only the header lines";

    const auto images = listedImages(copy);
    ASSERT_EQ(images.size(), c.imageSizes.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
      EXPECT_EQ(std::get<0>(images[i]), c.imageSizes[i].first);
      EXPECT_EQ(std::get<1>(images[i]), c.imageSizes[i].second);
      // Each page becomes exactly one JPEG. The turned page's size is swapped to 3508×2480, and
      // the 2000×1000-point poster gives 5000×2500, which is 2.5 pixels per point.
      EXPECT_EQ(std::get<2>(images[i]), "jpeg");
    }

    const QString info = QString::fromUtf8(runCommand("pdfinfo", {copy}).out);
    EXPECT_TRUE(info.contains(
        QRegularExpression("^Creator:\\s+Velquin$", QRegularExpression::MultilineOption)));
    for (const char* absent : {"Producer:", "CreationDate:", "ModDate:", "Author:", "Title:"}) {
      EXPECT_FALSE(info.contains(absent)) << absent;
    }
    const QByteArray bytes = readWholeFile(copy);
    // /Rotate must be absent, so the turn is built into the image itself rather than kept as a
    // page attribute.
    for (const char* absent : {"/Annots", "/URI", "/Outlines", "/JavaScript", "/Rotate"}) {
      EXPECT_FALSE(bytes.contains(absent)) << absent;
    }

    const QString render = scratch_.filePath("render");
    ASSERT_EQ(runCommand("pdftoppm", {"-r", "72", "-png", copy, render}).exitCode, 0);
    for (const QJsonValue& finding : analysis.json["findings"].toArray()) {
      const int pageIndex = finding["pageIndex"].toInt();
      const QString pageFile =
          images.size() == 1 ? render + "-1.png" : render + QString("-%1.png").arg(pageIndex + 1);
      const QImage page(pageFile);
      ASSERT_FALSE(page.isNull()) << pageFile.toStdString();
      for (const QJsonValue& box : finding["boxes"].toArray()) {
        // Boxes are page fractions (x, y, width, height), and the test samples the centre of each.
        // For example, box (0.1, 0.2, 0.3, 0.04) on a 595-pixel-wide render gives x = (0.1 + 0.15)
        // × 595 = 148. Every channel there must be at most 16, which is near black.
        const int x = int((box[0].toDouble() + box[2].toDouble() / 2) * page.width());
        const int y = int((box[1].toDouble() + box[3].toDouble() / 2) * page.height());
        const QRgb pixel = page.pixel(x, y);
        EXPECT_LE(std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}), 16)
            << finding["value"].toString().toStdString();
      }
    }

    // Only page 1 is rendered at 300 dpi for tesseract, which is why the loop below skips findings
    // on other pages and findings without boxes.
    ASSERT_EQ(runCommand("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-png", copy,
                                      scratch_.filePath("ocr")})
                  .exitCode,
              0);
    const QStringList renders = QDir(scratch_.path()).entryList({"ocr*.png"});
    ASSERT_FALSE(renders.isEmpty());
    // Spaces are removed on both sides, so a value that OCR reads with different spacing still
    // counts as recovered.
    const QString recovered = withoutSpaces(tesseractText(scratch_.filePath(renders.front())));
    for (const QJsonValue& finding : analysis.json["findings"].toArray()) {
      if (finding["pageIndex"].toInt() != 0 || finding["boxes"].toArray().isEmpty()) continue;
      EXPECT_FALSE(recovered.contains(withoutSpaces(finding["value"].toString())))
          << finding["value"].toString().toStdString();
    }
    // Renders are deleted so the next case's entryList finds only its own files.
    for (const QString& name : QDir(scratch_.path()).entryList({"render*", "ocr*"})) {
      QFile::remove(scratch_.filePath(name));
    }
  }
  EXPECT_TRUE(workFolderLeftoversIn(folders_.tmp()).isEmpty());
}

// With `--choose none` nothing is redacted, yet the copy must still be one image per page with no
// fonts.
TEST_F(E2EPdf, NoFindingsChosenIsStillRasterised) {
  PdfPage page;
  page.lines = plantedPdfLines();
  const QString original = folders_.original("Plain.pdf");
  ASSERT_TRUE(writePdf(original, {page}));
  const HarnessRun run = redactInto(original, folders_.destination(), folders_.fallback(),
                                    folders_.tmp(), {"--choose", "none"});
  ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
  EXPECT_EQ(run.json["redactedCount"].toInt(), 0);
  const QString copy = run.json["outputURL"].toString();
  EXPECT_EQ(listedImages(copy).size(), 1u);
  EXPECT_EQ(
      QString::fromUtf8(runCommand("pdffonts", {copy}).out).split('\n', Qt::SkipEmptyParts).size(),
      2);
}

}  // namespace
}  // namespace velquin
