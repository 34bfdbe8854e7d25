// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/RasterPdfWriter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <clocale>
#include <filesystem>
#include <locale>
#include <system_error>

#include "tests/support/E2ETestSupport.h"

namespace velquin {
namespace {

using testing::encodeImage;
using testing::readWholeFile;
using testing::runCommand;
using testing::writeWholeFile;

// A white picture whose top-left quadrant is black, so placement and orientation
// can be checked on a render.
QImage quadrantPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Integer division makes the black quadrant one pixel short on odd sizes, for example 351/2 =
  // 175 rows.
  painter.fillRect(0, 0, width / 2, height / 2, Qt::black);
  return image;
}

// pixelWidth and pixelHeight size the encoded picture; width and height are the page in points the
// writer is told to fill.
struct PageSpec {
  int pixelWidth;
  int pixelHeight;
  double width;
  double height;
};

// A4 portrait and a wide poster page.
const PageSpec kA4{248, 351, 595.2756, 841.8898};
// 2000 × 1000 points over 500 × 250 pixels, 4 points per pixel.
const PageSpec kPoster{500, 250, 2000, 1000};

void writePdf(const std::filesystem::path& path, const std::vector<PageSpec>& pages) {
  // If an ASSERT fails, writePdf returns before finish(), and the writer's destructor then deletes
  // the file, as UnfinishedFileIsDeletedAndForeignFilesAreNeverTouched shows.
  RasterPdfWriter writer(path);
  for (const PageSpec& page : pages) {
    QByteArray jpeg = encodeImage(quadrantPicture(page.pixelWidth, page.pixelHeight), "jpeg");
    ASSERT_FALSE(jpeg.isEmpty());
    writer.appendPage(std::string_view(jpeg.constData(), static_cast<std::size_t>(jpeg.size())),
                      page.pixelWidth, page.pixelHeight, page.width, page.height);
  }
  writer.finish();
}

class RasterPdfWriterTest : public ::testing::Test {
 protected:
  QString file(const char* name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(RasterPdfWriterTest, CheckersSeeOneJpegPerPageAndNothingElse) {
  const QString pdf = file("copy.pdf");
  writePdf(pdf.toStdString(), {kA4, kPoster});

  // qpdf --check exits with 0 only when it finds the file's structure sound.
  auto check = runCommand("qpdf", {"--check", pdf});
  EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();

  auto info = runCommand("pdfinfo", {pdf});
  ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
  const QString infoText = QString::fromUtf8(info.out);
  // pdfinfo must show Creator Velquin and two pages, and none of the fields listed below.
  EXPECT_TRUE(infoText.contains(QRegularExpression("^Creator:\\s+Velquin$",
                                                   QRegularExpression::MultilineOption)));
  EXPECT_TRUE(infoText.contains(QRegularExpression("^Pages:\\s+2$",
                                                   QRegularExpression::MultilineOption)));
  for (const char* absent : {"Producer:", "CreationDate:", "ModDate:", "Title:", "Author:"}) {
    EXPECT_FALSE(infoText.contains(absent)) << absent;
  }
  EXPECT_TRUE(infoText.contains(QRegularExpression("PDF version:\\s+1\\.4")));

  const QString sizes = QString::fromUtf8(runCommand("pdfinfo", {"-f", "1", "-l", "2", pdf}).out);
  // pdfinfo rounds 595.2756 × 841.8898 to 595.276 x 841.89; the second page stays 2000 × 1000.
  EXPECT_TRUE(sizes.contains(QRegularExpression("Page\\s+1 size:\\s+595.276 x 841.89 pts")));
  EXPECT_TRUE(sizes.contains(QRegularExpression("Page\\s+2 size:\\s+2000 x 1000 pts")));
  EXPECT_TRUE(sizes.contains(QRegularExpression("Page\\s+1 rot:\\s+0")));

  auto images = runCommand("pdfimages", {"-list", pdf});
  ASSERT_EQ(images.exitCode, 0);
  QStringList lines = QString::fromUtf8(images.out).split('\n', Qt::SkipEmptyParts);
  // Two header lines, then one row per image: 4 lines means exactly two images.
  ASSERT_EQ(lines.size(), 4) << images.out.toStdString();
  // Captures page number, width and height, and requires rgb colour, 3 components, 8 bits and jpeg
  // encoding.
  const QRegularExpression row(
      "^\\s*(\\d+)\\s+\\d+\\s+image\\s+(\\d+)\\s+(\\d+)\\s+rgb\\s+3\\s+8\\s+jpeg\\s");
  const std::vector<std::array<int, 3>> expected{{1, 248, 351}, {2, 500, 250}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    auto match = row.match(lines[static_cast<int>(i) + 2]);
    ASSERT_TRUE(match.hasMatch()) << lines[static_cast<int>(i) + 2].toStdString();
    EXPECT_EQ(match.captured(1).toInt(), expected[i][0]);
    EXPECT_EQ(match.captured(2).toInt(), expected[i][1]);
    EXPECT_EQ(match.captured(3).toInt(), expected[i][2]);
  }

  auto text = runCommand("pdftotext", {pdf, "-"});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_FALSE(text.out.isEmpty());
  // pdftotext output may hold only form feeds and newlines, so the pages carry no text.
  for (char c : text.out) EXPECT_TRUE(c == '\f' || c == '\n') << int(c);

  auto fonts = runCommand("pdffonts", {pdf});
  EXPECT_EQ(fonts.exitCode, 0);
  // With no fonts used, pdffonts prints only its two header lines.
  EXPECT_EQ(QString::fromUtf8(fonts.out).split('\n', Qt::SkipEmptyParts).size(), 2)
      << fonts.out.toStdString();

  const QByteArray bytes = readWholeFile(pdf);
  EXPECT_TRUE(bytes.startsWith("%PDF-1.4\n%"));
  EXPECT_TRUE(bytes.endsWith("%%EOF\n"));
  // A raw byte search for names the writer must never emit.
  for (const char* absent : {"/Annots", "/URI", "/Outlines", "/JavaScript", "/Font",
                             "/Producer", "/CreationDate", "/ModDate", "/Metadata"}) {
    EXPECT_FALSE(bytes.contains(absent)) << absent;
  }
}

TEST_F(RasterPdfWriterTest, CrossReferenceEntriesAreTwentyBytesAndPointAtTheirObjects) {
  const QString pdf = file("copy.pdf");
  writePdf(pdf.toStdString(), {kA4, kA4, kPoster});
  const QByteArray bytes = readWholeFile(pdf);

  // The table's byte offset follows on its own line; 10 is the length of "startxref\n".
  const qsizetype startxref = bytes.lastIndexOf("startxref\n");
  ASSERT_GE(startxref, 0);
  const qsizetype xref =
      bytes.mid(startxref + 10, bytes.indexOf('\n', startxref + 10) - startxref - 10).toLongLong();
  ASSERT_TRUE(bytes.mid(xref).startsWith("xref\n0 "));
  // 7 skips "xref\n0 " to reach the entry count.
  const qsizetype countStart = xref + 7;
  const qsizetype countEnd = bytes.indexOf('\n', countStart);
  const int count = bytes.mid(countStart, countEnd - countStart).toInt();
  // 1 + 3 + 3 × 3 = 13 for three pages.
  EXPECT_EQ(count, 13);  // free entry, catalog, pages, info, three objects per page
  // Every entry is exactly 20 bytes, so entry n starts at n × 20 into the table.
  const QByteArray table = bytes.mid(countEnd + 1, count * 20);
  EXPECT_EQ(table.left(20), QByteArray("0000000000 65535 f \n"));
  for (int object = 1; object < count; ++object) {
    const QByteArray entry = table.mid(object * 20, 20);
    ASSERT_TRUE(entry.endsWith(" 00000 n \n")) << entry.toStdString();
    const qsizetype offset = entry.left(10).toLongLong();
    // Each offset must land exactly on "n 0 obj\n" for object n.
    EXPECT_TRUE(bytes.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n"))
        << "object " << object;
  }
  // The trailer follows the last entry with no gap.
  EXPECT_TRUE(bytes.mid(countEnd + 1 + count * 20).startsWith("trailer\n"));
}

TEST_F(RasterPdfWriterTest, ImageFillsThePageUpright) {
  const QString pdf = file("copy.pdf");
  writePdf(pdf.toStdString(), {kPoster});
  // At 18 dpi, 2000 points × 18/72 = 500 and 1000 points give 250 pixels, the picture's own size.
  auto render = runCommand("pdftoppm", {"-r", "18", "-png", "-singlefile", pdf, file("page")});
  ASSERT_EQ(render.exitCode, 0) << render.err.toStdString();
  QImage page(file("page.png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(page.width(), 500);
  EXPECT_EQ(page.height(), 250);
  auto gray = [&](double fx, double fy) {
    return qGray(page.pixel(int(fx * page.width()), int(fy * page.height())));
  };
  // Sampling the four quadrant centres shows the picture is neither flipped nor turned.
  EXPECT_LT(gray(0.25, 0.25), 40);   // the black quadrant stays at the top left
  EXPECT_GT(gray(0.75, 0.25), 215);
  EXPECT_GT(gray(0.25, 0.75), 215);
  EXPECT_GT(gray(0.75, 0.75), 215);
}

// Installs a C++ global locale whose decimal point is a comma and, where the
// system has one, an Italian C locale.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() : previous_(std::locale()) {
    struct Comma : std::numpunct<char> {
      char do_decimal_point() const override { return ','; }
    };
    // The global C++ locale gets a comma as decimal point; the locale owns the numpunct facet
    // through its reference count, so it is created with new and never deleted here.
    std::locale::global(std::locale(std::locale::classic(), new Comma));
    for (const char* name : {"it_IT.UTF-8", "it_IT.utf8", "de_DE.UTF-8"}) {
      // LC_NUMERIC takes the first of these C locales the system has; if none exists, only the C++
      // locale changes.
      if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
    }
  }
  ~CommaDecimalLocale() {
    std::locale::global(previous_);
    // LC_NUMERIC goes back to "C", not to whatever was set before the constructor.
    std::setlocale(LC_NUMERIC, "C");
  }

 private:
  std::locale previous_;
};

TEST_F(RasterPdfWriterTest, SamePagesGiveSameBytesWhateverTheLocale) {
  // a.pdf is written under the default locale, b.pdf under commas; the inner scope restores the
  // locale before the files are read.
  writePdf(file("a.pdf").toStdString(), {kA4, kPoster});
  {
    CommaDecimalLocale comma;
    writePdf(file("b.pdf").toStdString(), {kA4, kPoster});
  }
  const QByteArray first = readWholeFile(file("a.pdf"));
  EXPECT_EQ(first, readWholeFile(file("b.pdf")));
  // Numbers keep a dot and the given precision: 595.2756, not 595.276 or 595,2756.
  EXPECT_TRUE(first.contains("/MediaBox [0 0 595.2756 841.8898]"));
  // The image is scaled to the whole page in points, from the origin.
  EXPECT_TRUE(first.contains("q 2000 0 0 1000 0 0 cm /Im0 Do Q"));
}

TEST_F(RasterPdfWriterTest, EachPageReachesTheFileWhenAppended) {
  const std::filesystem::path path = file("copy.pdf").toStdString();
  RasterPdfWriter writer(path);
  const QByteArray jpeg = encodeImage(quadrantPicture(400, 400), "jpeg");
  // The constructor already creates the file, so its size can be read before any page.
  std::uintmax_t previous = std::filesystem::file_size(path);
  for (int page = 0; page < 3; ++page) {
    writer.appendPage(std::string_view(jpeg.constData(), static_cast<std::size_t>(jpeg.size())),
                      400, 400, 300, 300);
    const std::uintmax_t now = std::filesystem::file_size(path);
    // Each append must grow the file by at least the JPEG's size, so pages reach the file as they
    // are appended, not at finish().
    EXPECT_GE(now, previous + static_cast<std::uintmax_t>(jpeg.size()));
    previous = now;
  }
  EXPECT_EQ(writer.pageCount(), 3);
  writer.finish();
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(RasterPdfWriterTest, UnfinishedFileIsDeletedAndForeignFilesAreNeverTouched) {
  const std::filesystem::path path = file("copy.pdf").toStdString();
  const QByteArray jpeg = encodeImage(quadrantPicture(16, 16), "jpeg");
  const std::string_view bytes(jpeg.constData(), static_cast<std::size_t>(jpeg.size()));
  {
    RasterPdfWriter writer(path);
    writer.appendPage(bytes, 16, 16, 72, 72);
  }
  // Destruction without finish() removes the file.
  EXPECT_FALSE(std::filesystem::exists(path)) << "destroyed before finish";
  {
    RasterPdfWriter writer(path);
    writer.appendPage(bytes, 16, 16, 72, 72);
    writer.discard();
    EXPECT_FALSE(std::filesystem::exists(path)) << "discarded";
    // After discard(), appending throws logic_error.
    EXPECT_THROW(writer.appendPage(bytes, 16, 16, 72, 72), std::logic_error);
  }
  {
    RasterPdfWriter writer(path);
    // A zero page width throws invalid_argument and also removes the file just created.
    EXPECT_THROW(writer.appendPage(bytes, 16, 16, 0, 72), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a refused page discards the file";
  }

  ASSERT_TRUE(writeWholeFile(file("copy.pdf"), "someone else's"));
  ASSERT_TRUE(writeWholeFile(file("target"), "link target"));
  // link.pdf is a symbolic link to an existing file.
  std::filesystem::create_symlink(file("target").toStdString(), file("link.pdf").toStdString());
  for (const char* taken : {"copy.pdf", "link.pdf"}) {
    try {
      RasterPdfWriter writer(file(taken).toStdString());
      ADD_FAILURE() << taken << " was opened";
    } catch (const std::system_error& error) {
      // An existing regular file and a symbolic link both make the constructor throw system_error
      // with EEXIST, and their contents stay as they were.
      EXPECT_EQ(error.code().value(), EEXIST) << taken;
    }
  }
  EXPECT_EQ(readWholeFile(file("copy.pdf")), QByteArray("someone else's"));
  EXPECT_EQ(readWholeFile(file("target")), QByteArray("link target"));
  // A missing parent folder makes the constructor throw system_error.
  EXPECT_THROW(RasterPdfWriter(file("missing/x.pdf").toStdString()), std::system_error);
}

}  // namespace
}  // namespace velquin
