// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "app/platform/ClipboardWriter.h"
#include "app/platform/FileIcon.h"
#include "app/platform/FileRevealer.h"
#include "app/scheduling/VirtualScheduler.h"
#include "app/tray/TextThumbnail.h"
#include "app/tray/ThumbnailGenerator.h"
#include "app/tray/Tray.h"
#include "tests/app/support/QtTestApplication.h"
#include "tests/support/E2EPdfMaker.h"

namespace velquin {
namespace {

// A one-page portrait A4 PDF holding `line`.
QByteArray pdfWithLine(const QString& line) {
  // The page is built by testing::makeTextPdf.
  testing::PdfPage page;
  page.lines = {line};
  return testing::makeTextPdf({page});
}

// Thumbnails from the real generator through Tray::thumbnail, on a clock that
// never moves: every answer here comes from the generator, never the time-out.
class ThumbnailFromFiles : public ::testing::Test {
 protected:
  // Images and fonts need a GUI application in the process.
  static void SetUpTestSuite() { test::ensureGuiApplication(); }

  std::filesystem::path write(const QString& name, const QByteArray& bytes) {
    QFile file(folder_.filePath(name));
    // A failed open is recorded, but the path is still returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName().toStdString();
  }

  QImage thumbnailOf(const std::filesystem::path& path) {
    std::optional<QImage> delivered;
    // The callback keeps the image; events run for up to 60 s until it arrives.
    tray_.thumbnail(path, &tray_, [&](QImage image) { delivered = std::move(image); });
    EXPECT_TRUE(test::runEventsUntil([&] { return delivered.has_value(); }, 60000));
    // The virtual clock still at 0 shows that no virtual time passed before the answer came.
    EXPECT_EQ(scheduler_.now(), 0.0);
    return delivered.value_or(QImage());
  }

  // Counts pixels whose grey level is below 128 in rows fromRow up to, but not including, toRow.
  static int darkPixels(const QImage& image, int fromRow, int toRow) {
    int count = 0;
    for (int y = fromRow; y < toRow; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
      }
    }
    return count;
  }

  QTemporaryDir folder_;
  VirtualScheduler scheduler_;
  FileThumbnailGenerator generator_;
  RecordingClipboardWriter clipboard_;
  RecordingFileRevealer revealer_;
  Tray tray_{TrayServices{scheduler_, generator_, clipboard_, revealer_, "/nowhere"}};
};

// 4000 x 3000 scaled to 360 wide keeps 4:3, giving 270 high, at a device pixel ratio of 2.
TEST_F(ThumbnailFromFiles, LargeJpegFitsThreeHundredSixtyPixelsWide) {
  QImage photo(4000, 3000, QImage::Format_RGB32);
  photo.fill(QColor(30, 120, 200));
  const std::filesystem::path path = folder_.filePath("photo.jpg").toStdString();
  ASSERT_TRUE(photo.save(QString::fromStdString(path), "JPEG", 80));
  const QImage thumbnail = thumbnailOf(path);
  EXPECT_EQ(thumbnail.size(), QSize(360, 270));
  EXPECT_EQ(thumbnail.devicePixelRatio(), 2.0);
}

// A4 is 210:297, so 300 high gives 300 * 210 / 297 = 212.1, or 212 wide.
TEST_F(ThumbnailFromFiles, PortraitA4PdfIsThreeHundredPixelsHigh) {
  const std::filesystem::path path =
      write("letter.pdf", pdfWithLine("Dear customer,"));
  const QImage thumbnail = thumbnailOf(path);
  EXPECT_EQ(thumbnail.height(), 300);
  EXPECT_EQ(thumbnail.width(), 212);
}

// The first third of the page must hold text and the last third none.
TEST_F(ThumbnailFromFiles, TextFileShowsItsFirstLinesAtTheTop) {
  QByteArray text;
  for (int i = 0; i < 12; ++i) {
    text += "Città: Milano — riga numero " + QByteArray::number(i) + "\n";
  }
  const QImage thumbnail = thumbnailOf(write("notes.txt", text));
  ASSERT_EQ(thumbnail.size(), QSize(212, 300));
  EXPECT_GT(darkPixels(thumbnail, 0, 100), 200);
  EXPECT_EQ(darkPixels(thumbnail, 200, 300), 0);
}

// Copies whose names are not valid UTF-8 are read by their bytes: they show their
// picture, page and text, not the icon of a file that cannot be found.
TEST_F(ThumbnailFromFiles, NamesThatAreNotUtf8StillGiveTheirPicture) {
  QImage photo(400, 300, QImage::Format_RGB32);
  photo.fill(QColor(30, 120, 200));
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "PNG"));
  // The folder is taken in its local file-name encoding; the names add single bytes above 0x7F
  // with no continuation bytes, which is not valid UTF-8.
  const std::string folder = QFile::encodeName(folder_.path()).toStdString();
  const std::filesystem::path image = folder + "/caf\xe9_r.png";
  const std::filesystem::path text = folder + "/men\xfa_r.txt";
  const std::filesystem::path pdf = folder + "/fattura\xe8_r.pdf";
  // The files are written through std::ofstream, so their names stay raw bytes.
  std::ofstream(image, std::ios::binary) << png.toStdString();
  std::ofstream(text) << "Dear customer,\nyour order ships today.\n";
  std::ofstream(pdf, std::ios::binary) << pdfWithLine("Dear customer").toStdString();
  EXPECT_EQ(thumbnailOf(image).size(), QSize(360, 270));
  EXPECT_EQ(thumbnailOf(text).size(), QSize(212, 300));
  const QImage page = thumbnailOf(pdf);
  EXPECT_EQ(page.size(), QSize(212, 300));
  // The PDF must give its rendered page, not the PDF icon.
  EXPECT_NE(page, fileIcon(pdf));
}

TEST_F(ThumbnailFromFiles, KindsWithoutAPictureGiveTheIconWithoutWaitingForTheTimeOut) {
  const std::filesystem::path docx = folder_.filePath("letter.docx").toStdString();
  // python-docx makes a real .docx; the test needs python3 with that module.
  ASSERT_EQ(QProcess::execute("/usr/bin/python3", {"-c",
                                          "import docx,sys; d=docx.Document(); "
                                          "d.add_paragraph('Hello'); d.save(sys.argv[1])",
                                          QString::fromStdString(docx)}),
            0);
  const std::filesystem::path plain =
      write("plain.pdf", pdfWithLine("Secret"));
  const std::filesystem::path locked = folder_.filePath("locked.pdf").toStdString();
  // qpdf encrypts a copy with a user password, so it cannot be opened without one.
  ASSERT_EQ(QProcess::execute("qpdf", {"--encrypt", "user", "owner", "256", "--",
                                       QString::fromStdString(plain),
                                       QString::fromStdString(locked)}),
            0);
  const std::filesystem::path missing = folder_.filePath("gone.png").toStdString();
  const std::filesystem::path unknown = write("data.bin", QByteArray(64, '\x01'));
  // A .docx, an encrypted PDF, a missing file and unknown bytes each give the file's icon.
  for (const std::filesystem::path& path : {docx, locked, missing, unknown}) {
    EXPECT_EQ(thumbnailOf(path), fileIcon(path)) << path;
  }
}

// With the second argument true, only a trailing sequence cut short is dropped: "Citt" plus a lone
// lead byte becomes "Citt", and an emoji missing its last byte goes. False keeps the bytes as
// given. After the UTF-16LE byte-order mark FF FE, the odd last byte is half a code unit and is
// dropped.
TEST(ThumbnailText, HeadDropsOnlyACharacterCutInTwo) {
  const QByteArray city = "Citt\xC3\xA0";
  EXPECT_EQ(textHead(city, true), city);
  EXPECT_EQ(textHead(city.left(5), true), "Citt");
  EXPECT_EQ(textHead(city.left(5), false), city.left(5));
  EXPECT_EQ(textHead("ab\xF0\x9F\x98", true), "ab");
  EXPECT_EQ(textHead(QByteArray("\xFF\xFE" "a\0b", 5), true), QByteArray("\xFF\xFE" "a\0", 4));
}

TEST(ThumbnailText, CharacterCutByTheEightKibLimitDoesNotSpoilTheDecoding) {
  test::ensureGuiApplication();
  QByteArray content;
  // The loop stops about 40 bytes short of the limit; the padding that follows brings the content
  // to exactly textThumbnailBytes - 1 bytes.
  for (int i = 0; content.size() < textThumbnailBytes - 40; ++i) {
    content += "Citt\xC3\xA0 riga " + QByteArray::number(i) + "\n";
  }
  content += QByteArray(textThumbnailBytes - 1 - content.size(), 'x');
  // The two-byte character now starts at index textThumbnailBytes - 1, so a read of
  // textThumbnailBytes bytes ends on its first byte.
  content += "\xC3\xA0\n" + QByteArray(1 << 16, 'y');  // the limit splits this character
  QTemporaryDir folder;
  QFile file(folder.filePath("long.log"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  file.close();
  const std::optional<QImage> thumbnail = makeThumbnail(file.fileName().toStdString());
  ASSERT_TRUE(thumbnail.has_value());
  const QImage asUtf8 = textPage(QString::fromUtf8(content.left(textThumbnailBytes - 1)));
  // UTF-8 and Latin-1 decoding must give different pages; otherwise the equality below would prove
  // nothing.
  EXPECT_NE(asUtf8, textPage(QString::fromLatin1(content.left(textThumbnailBytes - 1))));
  EXPECT_EQ(*thumbnail, asUtf8);
}

}  // namespace
}  // namespace velquin
