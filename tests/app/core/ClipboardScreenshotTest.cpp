// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "app/core/ClipboardScreenshot.h"
#include "app/core/MemoryClipboardPort.h"
#include "app/core/PrivateFolders.h"
#include "library/documents/ClipboardImage.h"
#include "support/ImageBytes.h"
#include "support/PrivateBase.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;
using Problem = ClipboardScreenshot::Problem;

// Uses EXPECT rather than ASSERT, so a file that cannot be read fails the test but returns empty
// bytes.
QByteArray readAll(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  return file.readAll();
}

using test::modeOf;

// Brings both images to one pixel format, so images decoded from different formats can be compared
// pixel by pixel.
QImage pixelsOf(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

class ClipboardScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureCoreApplication(); }

  // Puts `formats` on the clipboard and saves it at that change count.
  fs::path saveClipboard(const QMap<QString, QByteArray>& formats) {
    clipboard.setContent(formats);
    // Passing the current change count means the clipboard has not changed since it was read.
    return ClipboardScreenshot::save(clipboard, clipboard.changeCount());
  }

  test::PrivateBaseFixture base;
  MemoryClipboardPort clipboard;
};

// PNG bytes are kept as they are, and any other formats are ignored. The file goes into a fresh
// "Velquin-clipboard-" folder directly under the private base, with the folder at mode 0700 and
// the file at 0600.
TEST_F(ClipboardScreenshotTest, PngIsSavedByteForByteInAPrivateFolder) {
  const QByteArray png = test::encoded(test::samplePicture(), "png", "kept as it is");
  const fs::path file = saveClipboard({{"image/png", png}, {"image/bmp", "ignored"}});
  EXPECT_EQ(readAll(file), png);
  EXPECT_EQ(file.parent_path().parent_path(), base.expectedBase());
  EXPECT_TRUE(file.parent_path().filename().string().starts_with("Velquin-clipboard-"));
  EXPECT_EQ(modeOf(file.parent_path()), 0700u);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_TRUE(QString::fromStdString(file.filename().string()).startsWith("Screenshot "));
  EXPECT_TRUE(file.filename().string().ends_with(".png"));
}

// Other formats are re-encoded as PNG. The embedded text is dropped, so neither it nor a tEXt
// chunk appears. Pixels are compared only for the lossless formats, because JPEG changes them.
TEST_F(ClipboardScreenshotTest, TiffBmpAndJpegBecomePngsWithTheSamePixelsAndNoMetadata) {
  const QImage picture = test::samplePicture();
  struct Case {
    const char* mimeType;
    const char* format;
    bool lossless;
  };
  for (const Case& c : {Case{"image/tiff", "tiff", true}, Case{"image/bmp", "bmp", true},
                        Case{"image/jpeg", "jpeg", false}}) {
    const QByteArray bytes = test::encoded(picture, c.format, "taken at home");
    ASSERT_FALSE(bytes.isEmpty()) << c.format;
    const fs::path file = saveClipboard({{c.mimeType, bytes}, {"image/x-other", "x"}});
    const QByteArray png = readAll(file);
    // Checks the PNG file signature.
    EXPECT_TRUE(png.startsWith("\x89PNG")) << c.format;
    EXPECT_FALSE(png.contains("taken at home")) << c.format;
    EXPECT_FALSE(png.contains("tEXt")) << c.format;
    const QImage saved = QImage::fromData(png, "png");
    ASSERT_FALSE(saved.isNull()) << c.format;
    EXPECT_EQ(saved.size(), picture.size());
    if (c.lossless) {
      EXPECT_EQ(pixelsOf(saved), pixelsOf(picture)) << c.format;
    }
  }
}

// A TIFF entry that does not decode does not stop the BMP from being used.
TEST_F(ClipboardScreenshotTest, FirstFormatThatDecodesWins) {
  const QImage picture = test::samplePicture();
  const fs::path file = saveClipboard(
      {{"image/tiff", "not a tiff"}, {"image/bmp", test::encoded(picture, "bmp")}});
  EXPECT_EQ(pixelsOf(QImage::fromData(readAll(file), "png")), pixelsOf(picture));
}

// Text plus a broken TIFF is reported as noImage. A change count older than the clipboard's is
// reported as changed.
TEST_F(ClipboardScreenshotTest, NoImageOrChangedClipboardCreatesNothing) {
  clipboard.setContent({{"text/plain", "just text"}, {"image/tiff", "broken"}});
  try {
    ClipboardScreenshot::save(clipboard, clipboard.changeCount());
    FAIL() << "text only was saved";
  } catch (const Problem& problem) {
    EXPECT_EQ(problem.problemCase(), Problem::Case::noImage);
    EXPECT_EQ(problem.errorDescription(), "The clipboard doesn't hold an image anymore.");
  }
  clipboard.setContent({{"image/png", test::encoded(test::samplePicture(), "png")}});
  try {
    ClipboardScreenshot::save(clipboard, clipboard.changeCount() - 1);
    FAIL() << "a changed clipboard was saved";
  } catch (const Problem& problem) {
    EXPECT_EQ(problem.problemCase(), Problem::Case::changed);
    EXPECT_EQ(problem.errorDescription(), "The clipboard changed. Copy the screenshot again.");
    EXPECT_STREQ(problem.what(), "The clipboard changed. Copy the screenshot again.");
  }
  // Neither failure leaves anything in the private base.
  EXPECT_FALSE(fs::exists(base.expectedBase()) && !fs::is_empty(base.expectedBase()));
}

TEST_F(ClipboardScreenshotTest, ImageBeyondThePixelLimitIsNoImage) {
  // A BMP header that claims 20000 x 20000 pixels: refused before decoding.
  QByteArray bmp = test::encoded(test::samplePicture(4, 4), "bmp");
  const qint32 side = 20000;
  memcpy(bmp.data() + 18, &side, 4);
  memcpy(bmp.data() + 22, &side, 4);
  clipboard.setContent({{"image/bmp", bmp}});
  EXPECT_THROW(ClipboardScreenshot::save(clipboard, clipboard.changeCount()), Problem);
}

// Saves 900 ms apart fall in the same second and so get the same name. Separate folders keep the
// two from clashing. The name comes from the local time.
TEST_F(ClipboardScreenshotTest, TwoSavesInOneSecondGetTwoFoldersAndTheSameName) {
  const QDateTime moment(QDate(2024, 5, 1), QTime(10, 11, 12), QTimeZone::systemTimeZone());
  clipboard.setContent({{"image/png", test::encoded(test::samplePicture(), "png")}});
  const fs::path first = ClipboardScreenshot::save(clipboard, clipboard.changeCount(), moment);
  const fs::path second =
      ClipboardScreenshot::save(clipboard, clipboard.changeCount(), moment.addMSecs(900));
  EXPECT_NE(first.parent_path(), second.parent_path());
  EXPECT_EQ(first.filename(), second.filename());
  EXPECT_EQ(first.filename().string(), "Screenshot 2024-05-01 at 10.11.12.png");
}

TEST_F(ClipboardScreenshotTest, RefusedBaseIsATypedError) {
  // chmod sets 0755 regardless of the umask. A base with that mode is refused with a
  // PrivateFolderError, not a Problem.
  ASSERT_EQ(::mkdir(base.expectedBase().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(base.expectedBase().c_str(), 0755), 0);
  clipboard.setContent({{"image/png", test::encoded(test::samplePicture(), "png")}});
  EXPECT_THROW(ClipboardScreenshot::save(clipboard, clipboard.changeCount()), PrivateFolderError);
}

TEST_F(ClipboardScreenshotTest, CopyPutsTheChosenImageAndEveryFileOnTheClipboard) {
  const fs::path png = base.root() / "shot_r.png";
  const fs::path pdf = base.root() / "report_r.pdf";
  const QByteArray pngBytes = test::encoded(test::samplePicture(), "png");
  {
    QFile out(QString::fromStdString(png.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pngBytes);
  }
  std::ofstream(pdf) << "%PDF-1.4\n";
  const fs::path other = base.root() / "other_r.png";
  fs::copy_file(png, other);
  // Only the chosen file's bytes become the image. Every file goes into the file list, in the
  // order given.
  ClipboardScreenshot::copy(clipboard, {other, pdf, png}, png);
  ASSERT_EQ(clipboard.writes().size(), 1u);
  const ClipboardContent written = clipboard.writes().back();
  EXPECT_EQ(written.imageType, "image/png");
  EXPECT_EQ(written.imageBytes, pngBytes);
  EXPECT_EQ(written.files, (std::vector<fs::path>{other, pdf, png}));
  // Every copy records the clipboard change count it produced.
  EXPECT_EQ(ClipboardScreenshot::lastWrittenChangeCount(), clipboard.changeCount());
  EXPECT_EQ(clipboard.data("image/png"), pngBytes);
  // Files also appear in the GNOME copied-files format, which begins with "copy" and a file URI.
  EXPECT_TRUE(clipboard.data("x-special/gnome-copied-files").startsWith("copy\nfile://"));

  // A chosen file that is not an image puts no image type on the clipboard.
  ClipboardScreenshot::copy(clipboard, {pdf}, pdf);
  EXPECT_TRUE(clipboard.writes().back().imageType.isEmpty());
  EXPECT_EQ(clipboard.writes().back().files, std::vector<fs::path>{pdf});

  const std::int64_t before = clipboard.changeCount();
  ClipboardScreenshot::copy(clipboard, {png}, std::nullopt);
  EXPECT_TRUE(clipboard.writes().back().imageType.isEmpty()) << "no image chosen";

  // An empty copy still writes an empty content and advances the change count.
  ClipboardScreenshot::copy(clipboard, {}, std::nullopt);
  EXPECT_EQ(clipboard.writes().back(), ClipboardContent{});
  EXPECT_TRUE(clipboard.formats().isEmpty());
  EXPECT_GT(clipboard.changeCount(), before);
  EXPECT_EQ(ClipboardScreenshot::lastWrittenChangeCount(), clipboard.changeCount());
}

// Only clipboard screenshots that got a copy compete. The one with the latest modification time
// wins, and on a tie the later item wins. In "c3 f2 c1", item 0 has time 3, so the answer is
// copy0.
TEST_F(ClipboardScreenshotTest, TheImageIsTheCopyOfTheClipboardScreenshotCopiedLast) {
  // Each pile is a sequence of items: 'f' a screenshot file, 'd' a dropped file,
  // 'c' a clipboard screenshot saved at the second given by its digit, 'x' one
  // whose redaction failed. The expected image is the copy of the item at `image`.
  struct Case {
    const char* items;
    std::optional<std::size_t> image;
  };
  const std::vector<Case> piles = {
      {"f1 f2 c3 d4 d5 d6", 2},  // two file screenshots, one copied, three dropped files
      {"c1 f2 c3 d4", 2},
      {"c3 f2 c1", 0},  // a restored pile: the one copied last comes first
      {"c1 c1", 1},     // equal times: the later item
      {"c1 x2", 0},     // the later one produced no copy
      {"x1", std::nullopt},
      {"f1 d2", std::nullopt},
      {"", std::nullopt},
  };
  // An hour in the past, so a few seconds of offset never reach the future.
  const auto epoch = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const Case& pile : piles) {
    std::vector<Pile::Item> batch;
    std::vector<TrayEntry> entries;
    const QStringList words = QString(pile.items).split(' ', Qt::SkipEmptyParts);
    for (qsizetype index = 0; index < words.size(); ++index) {
      const char kind = words[index][0].toLatin1();
      const fs::path original = base.root() / ("item" + std::to_string(index) + ".png");
      std::ofstream(original) << "png";
      // The digit after the letter becomes the modification time, in seconds after `epoch`.
      fs::last_write_time(original, epoch + std::chrono::seconds(words[index].mid(1).toInt()));
      // The first flag is set for every kind except a dropped file. The second is set only for
      // clipboard items, whether or not they failed.
      batch.push_back({Uuid::random(), original, kind != 'd', kind == 'c' || kind == 'x'});
      // A failed item gets no tray entry, so it has no copy.
      if (kind != 'x') {
        TrayEntry entry;
        entry.original = original;
        entry.redacted = base.root() / ("copy" + std::to_string(index) + ".png");
        entries.push_back(entry);
      }
    }
    std::optional<fs::path> expected;
    // Copies are named by item index, so the expected path comes straight from `image`.
    if (pile.image) expected = base.root() / ("copy" + std::to_string(*pile.image) + ".png");
    EXPECT_EQ(ClipboardScreenshot::imageCopy(batch, entries), expected) << pile.items;
  }
}

// Only real folders named "Velquin-clipboard-" inside the private base are removed. A symlink with
// that name is kept and its target left alone. So are a regular file with that name, other
// folders, and a matching folder outside the base.
TEST_F(ClipboardScreenshotTest, LeftoversGoButLinksFilesAndOtherFoldersStay) {
  const fs::path privateBase = PrivateFolders::base();
  const fs::path leftover = PrivateFolders::makeClipboardFolder();
  std::ofstream(leftover / "Screenshot.png") << "old";
  const fs::path victim = base.root() / "Documents";
  fs::create_directory(victim);
  std::ofstream(victim / "thesis.txt") << "years of work";
  fs::create_directory_symlink(victim, privateBase / "Velquin-clipboard-x");
  std::ofstream(privateBase / "Velquin-clipboard-file") << "a file";
  fs::create_directory(privateBase / "other");
  const fs::path outside = base.root() / "Velquin-clipboard-outside";
  fs::create_directory(outside);

  ClipboardScreenshot::removeLeftovers();
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::is_symlink(privateBase / "Velquin-clipboard-x"));
  EXPECT_TRUE(fs::exists(victim / "thesis.txt"));
  EXPECT_TRUE(fs::is_regular_file(privateBase / "Velquin-clipboard-file"));
  EXPECT_TRUE(fs::is_directory(privateBase / "other"));
  EXPECT_TRUE(fs::is_directory(outside)) << "only the private base is listed";
}

}  // namespace
}  // namespace velquin
