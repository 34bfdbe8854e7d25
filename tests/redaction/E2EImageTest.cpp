// SPDX-License-Identifier: GPL-3.0-or-later
// Image originals of every written format, analysed (with text recognition) and
// redacted through the harness, then checked with the tools a suspicious
// recipient would use: exiftool, gifsicle, tiffinfo and tesseract.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QJsonArray>
#include <QTemporaryDir>

#include <functional>

#include "tests/redaction/E2EHarness.h"
#include "tests/redaction/E2EImageFixtures.h"
#include "tests/redaction/E2EScratch.h"

namespace velquin {
namespace {

using namespace velquin::testing;

const ::testing::Environment* const gui =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

// Quality 95 is passed for every format; formats without a quality setting are expected to ignore
// it.
bool saveImage(const QImage& image, const QString& file, const char* format) {
  return image.save(file, format, 95);
}

// Prepends a 1-based "Frame N" line to the planted lines so each GIF frame and TIFF page looks
// different, which lets AnimationAndPagesSurvive check with tesseract that the pages stay
// separate. The canvas is 420 high, taller than the 360 default of plantedPicture, and the
// prepended line makes one line more.
QImage framePicture(int index) {
  QStringList lines = plantedLines();
  lines.prepend(QString("Frame %1").arg(index + 1));
  return drawTextImage(lines, {1100, 420}, 30);
}

// One row of the table: `groups` are the exiftool groups the copy may still show, `frames` is the
// page count expected from both the analysis and the decoded copy, and `droppedFrames` is what the
// redaction must report.
struct ImageCase {
  const char* name;
  const char* file;
  std::function<bool(const QString&, const QString&)> make;  // (file, scratch folder)
  const char* copySuffix;
  QSet<QString> groups;
  bool copyHasAlpha;
  int frames;
  int droppedFrames;
};

bool makeJpeg(const QString& file, const QString&) {
  return saveImage(plantedPicture(), file, "jpeg") && addMetadata(file, {"-Comment=Progetto Falco"});
}

bool makePng(const QString& file, const QString&) {
  return saveImage(plantedPicture(), file, "png") &&
         addMetadata(file, {"-PNG:Comment=Progetto Falco"});
}

bool makeTransparentPng(const QString& file, const QString&) {
  return saveImage(transparentPlantedPicture(), file, "png") &&
         addMetadata(file, {"-PNG:Comment=Progetto Falco"});
}

// Each frame is encoded to a single GIF with ImageWriter, then gifsicle joins the three. The
// delays are in hundredths of a second, so 5, 20 and 30 later show as 0.05s, 0.20s and 0.30s in
// gifsicle --info. The loop count is set to 3.
bool makeGif(const QString& file, const QString& scratch) {
  QStringList arguments{"--loopcount=3"};
  const char* delays[] = {"5", "20", "30"};
  for (int i = 0; i < 3; ++i) {
    const QString frame = scratch + QString("/frame%1.gif").arg(i);
    if (!writeWholeFile(frame, ImageWriter::encode(framePicture(i), "image/gif"))) return false;
    arguments << QString("--delay=") + delays[i] << frame;
  }
  arguments << "-o" << file;
  return runCommand("gifsicle", arguments).exitCode == 0 &&
         addMetadata(file, {"-GIF:Comment=Progetto Falco"});
}

// Qt writes one page per TIFF, so three single-page files are joined by tiffcp. Here addMetadata
// adds no comment tag.
bool makeTiff(const QString& file, const QString& scratch) {
  QStringList pages;
  for (int i = 0; i < 3; ++i) {
    pages << scratch + QString("/page%1.tif").arg(i);
    if (!saveImage(framePicture(i), pages.back(), "tiff")) return false;
  }
  return runCommand("tiffcp", pages + QStringList{file}).exitCode == 0 && addMetadata(file);
}

// A 32-bit BMP with a BITMAPV4HEADER whose alpha mask the decoder honours (Qt
// writes BMPs without one).
bool makeBmpWithAlpha(const QString& file, const QString&) {
  // ARGB32 rather than premultiplied, so the stored channels are the straight colour and alpha
  // values that the masks below describe.
  const QImage image = transparentPlantedPicture().convertToFormat(QImage::Format_ARGB32);
  QByteArray bytes;
  auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.append(char((value >> (8 * i)) & 0xFF));
  };
  // Each pixel takes 4 bytes and rows need no padding, so the pixel data size is width × height ×
  // 4.
  const std::uint32_t pixels = std::uint32_t(image.width() * image.height() * 4);
  bytes.append("BM");
  // The file size is the 14-byte file header, plus the 108-byte info header, plus the pixels.
  put(14 + 108 + pixels, 4);
  put(0, 4);
  put(14 + 108, 4);
  put(108, 4);
  put(std::uint32_t(image.width()), 4);
  // A negative height tells BMP readers that the first stored row is the top one, which matches
  // the scanLine loop below.
  put(std::uint32_t(-image.height()), 4);  // top-down rows
  put(1, 2);
  put(32, 2);
  put(3, 4);  // BI_BITFIELDS
  put(pixels, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  // The red, green, blue and alpha masks match QRgb's 0xAARRGGBB value written little-endian by
  // `put`.
  put(0x00FF0000, 4);
  put(0x0000FF00, 4);
  put(0x000000FF, 4);
  put(0xFF000000, 4);
  put(0x73524742, 4);  // sRGB
  // After 40 bytes of basic header, 16 of masks and 4 of colour-space type, these 48 zero bytes
  // bring the info header to the 108 declared above.
  bytes.append(QByteArray(48, '\0'));
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) put(line[x], 4);
  }
  // The final read-back fails the case if Qt ignores the alpha mask.
  return writeWholeFile(file, bytes) && QImage(file).hasAlphaChannel();
}

// heif-enc is given a PNG to encode, so the picture is first saved as PNG in the scratch folder.
// `transparent` picks the transparent or the white-background picture.
bool makeHeic(const QString& file, const QString& scratch, bool transparent) {
  const QString png = scratch + "/heic-source.png";
  const QImage picture = transparent ? transparentPlantedPicture() : plantedPicture();
  if (!saveImage(picture, png, "png")) return false;
  return runCommand("heif-enc", {"-q", "95", png, "-o", file}).exitCode == 0 &&
         addMetadata(file);
}

// Works the same way as makeHeic, with cwebp as the encoder.
bool makeWebp(const QString& file, const QString& scratch, bool transparent) {
  const QString png = scratch + "/webp-source.png";
  const QImage picture = transparent ? transparentPlantedPicture() : plantedPicture();
  if (!saveImage(picture, png, "png")) return false;
  return runCommand("cwebp", {"-quiet", "-q", "95", png, "-o", file}).exitCode == 0 &&
         addMetadata(file);
}

// apngasm takes the output file first and then the frame files in order, so the frames are
// appended after `file`.
bool makeApng(const QString& file, const QString& scratch) {
  QStringList arguments{file};
  for (int i = 0; i < 3; ++i) {
    arguments << scratch + QString("/apng%1.png").arg(i);
    if (!saveImage(framePicture(i), arguments.back(), "png")) return false;
  }
  return runCommand("apngasm", arguments).exitCode == 0 &&
         addMetadata(file, {"-PNG:Comment=Progetto Falco"});
}

// Reads every frame of an image file, as many as the decoder counts.
std::vector<QImage> framesOf(const QString& file) {
  QImageReader reader(file);
  // Some decoders report 0 for a single image, so at least one read is attempted. Reading stops at
  // the first null frame.
  const int count = std::max(reader.imageCount(), 1);
  std::vector<QImage> frames;
  for (int i = 0; i < count; ++i) {
    QImage frame = reader.read();
    if (frame.isNull()) break;
    frames.push_back(std::move(frame));
  }
  return frames;
}

class E2EImage : public ::testing::Test {
 protected:
  ScratchFolders folders_;
  // Holds the intermediate frames, pages and PNG sources used to build an original. They are kept
  // apart from the folders the harness sees.
  QTemporaryDir scratch_;
};

TEST_F(E2EImage, CopiesHideEveryBoxedValueAndCarryNoMetadata) {
  using namespace std::placeholders;
  // std::bind fixes the `transparent` flag so makeHeic and makeWebp fit the two-argument `make`
  // signature. In the table, transparent HEIC and WebP are expected to come out as PNG and opaque
  // ones as JPEG. The animated PNG is expected to be one page, with its other two frames reported
  // as dropped.
  const ImageCase cases[] = {
      {"jpeg", "scan.jpg", makeJpeg, "scan_r.jpg", {"JFIF"}, false, 1, 0},
      {"png", "shot.png", makePng, "shot_r.png", {"PNG", "PNG-pHYs"}, false, 1, 0},
      {"transparent png", "clear.png", makeTransparentPng, "clear_r.png", {"PNG", "PNG-pHYs"},
       true, 1, 0},
      {"animated gif", "anim.gif", makeGif, "anim_r.gif", {"GIF"}, false, 3, 0},
      {"three-page tiff", "pages.tif", makeTiff, "pages_r.tif", {"IFD"}, false, 3, 0},
      {"bmp with alpha", "alpha.bmp", makeBmpWithAlpha, "alpha_r.bmp", {}, false, 1, 0},
      {"transparent heic", "glass.heic", std::bind(makeHeic, _1, _2, true), "glass_r.png",
       {"PNG", "PNG-pHYs"}, true, 1, 0},
      {"opaque heic", "photo.heic", std::bind(makeHeic, _1, _2, false), "photo_r.jpg", {"JFIF"},
       false, 1, 0},
      {"transparent webp", "window.webp", std::bind(makeWebp, _1, _2, true), "window_r.png",
       {"PNG", "PNG-pHYs"}, true, 1, 0},
      {"opaque webp", "picture.webp", std::bind(makeWebp, _1, _2, false), "picture_r.jpg", {"JFIF"},
       false, 1, 0},
      {"animated png", "moving.png", makeApng, "moving_r.png", {"PNG", "PNG-pHYs"}, false, 1, 2},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString original = folders_.original(c.file);
    ASSERT_TRUE(c.make(original, scratch_.path())) << "making the original";
    // makeBmpWithAlpha writes no metadata, so there is nothing to check on the original.
    if (!QString(c.file).endsWith(".bmp")) {
      EXPECT_TRUE(carriesMetadata(original));
    }

    const HarnessRun analysis = analyzeFile(original);
    ASSERT_EQ(analysis.exitCode, 0) << analysis.describe().toStdString();
    EXPECT_EQ(analysis.json["kind"].toString(), "image");
    EXPECT_EQ(analysis.json["pages"].toArray().size(), c.frames);
    // Only findings with boxes are drawn on the image, so only they can be checked by pixel and by
    // text recognition below.
    QStringList boxedValues;
    QSet<QString> boxedCategories;
    for (const QJsonValue& finding : analysis.json["findings"].toArray()) {
      if (!finding["boxes"].toArray().isEmpty()) {
        boxedValues << finding["value"].toString();
        boxedCategories << finding["category"].toString();
      }
    }
    EXPECT_TRUE(boxedCategories.contains("iban")) << analysis.describe().toStdString();
    EXPECT_TRUE(boxedCategories.contains("email")) << analysis.describe().toStdString();

    const HarnessRun run =
        redactInto(original, folders_.destination(), folders_.fallback(), folders_.tmp());
    ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
    const QString copy = run.json["outputURL"].toString();
    EXPECT_EQ(QFileInfo(copy).fileName(), c.copySuffix);
    EXPECT_EQ(run.json["droppedFrames"].toInt(), c.droppedFrames);
    // Every finding of the analysis must be counted once, either as redacted or as not covered.
    EXPECT_EQ(run.json["redactedCount"].toInt() + run.json["notCoveredCount"].toInt(),
              analysis.json["findings"].toArray().size());

    EXPECT_EQ(forbiddenMetadata(copy, c.groups), QStringList());

    const std::vector<QImage> frames = framesOf(copy);
    ASSERT_EQ(int(frames.size()), c.frames);
    for (const QImage& frame : frames) {
      // Pixel (2,2) lies in the background margin. It must stay fully transparent where the table
      // keeps alpha and be fully opaque everywhere else.
      EXPECT_EQ(qAlpha(frame.pixel(2, 2)), c.copyHasAlpha ? 0 : 255) << "alpha only where kept";
    }
    for (const QJsonValue& finding : analysis.json["findings"].toArray()) {
      const QImage& frame = frames.at(std::size_t(finding["pageIndex"].toInt()));
      for (const QJsonValue& box : finding["boxes"].toArray()) {
        // Boxes are fractions of the frame as [x, y, width, height], and the centre is sampled.
        // For example, [0.1, 0.2, 0.3, 0.1] on 1100×360 gives x = (0.1 + 0.15) × 1100 = 275 and y
        // = (0.2 + 0.05) × 360 = 90.
        const int x = int((box[0].toDouble() + box[2].toDouble() / 2) * frame.width());
        const int y = int((box[1].toDouble() + box[3].toDouble() / 2) * frame.height());
        const QRgb pixel = frame.pixel(x, y);
        // A channel maximum of 16 allows for compression noise around a black fill. Alpha 255
        // ensures the box is not see-through.
        EXPECT_LE(std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}), 16)
            << finding["value"].toString().toStdString();
        EXPECT_EQ(qAlpha(pixel), 255);
      }
    }
    if (std::string(c.name) == "bmp with alpha") {
      // The BMP copy keeps no alpha, and its transparent background must come out white, not
      // black.
      EXPECT_EQ(frames.front().pixel(2, 2), qRgb(255, 255, 255)) << "transparency on white";
    }

    // Spaces are removed on both sides, so a value that OCR splits or joins differently still
    // counts as recovered.
    const QString recovered = withoutSpaces(tesseractText(copy));
    for (const QString& value : boxedValues) {
      EXPECT_FALSE(recovered.contains(withoutSpaces(value))) << value.toStdString();
    }
  }
  // Checked once after all cases, because every redaction shares the same $TMPDIR folder.
  EXPECT_TRUE(workFolderLeftoversIn(folders_.tmp()).isEmpty());
}

TEST_F(E2EImage, AnimationAndPagesSurvive) {
  const QString gif = folders_.original("anim.gif");
  ASSERT_TRUE(makeGif(gif, scratch_.path()));
  const QString tiff = folders_.original("pages.tif");
  ASSERT_TRUE(makeTiff(tiff, scratch_.path()));

  const HarnessRun gifRun =
      redactInto(gif, folders_.destination(), folders_.fallback(), folders_.tmp());
  ASSERT_EQ(gifRun.exitCode, 0) << gifRun.describe().toStdString();
  const QString info =
      QString::fromUtf8(runCommand("gifsicle", {"--info", gifRun.json["outputURL"].toString()}).out);
  EXPECT_TRUE(info.contains("3 images")) << info.toStdString();
  EXPECT_TRUE(info.contains("loop count 3")) << info.toStdString();
  // Each original delay must appear exactly once, so frames keep their own timing and the order of
  // timings is not merged.
  EXPECT_EQ(info.count("delay 0.05s"), 1) << info.toStdString();
  EXPECT_EQ(info.count("delay 0.20s"), 1) << info.toStdString();
  EXPECT_EQ(info.count("delay 0.30s"), 1) << info.toStdString();
  EXPECT_FALSE(info.contains("comment")) << info.toStdString();

  const HarnessRun tiffRun =
      redactInto(tiff, folders_.destination(), folders_.fallback(), folders_.tmp());
  ASSERT_EQ(tiffRun.exitCode, 0) << tiffRun.describe().toStdString();
  const QString directories =
      QString::fromUtf8(runCommand("tiffinfo", {tiffRun.json["outputURL"].toString()}).out);
  EXPECT_EQ(directories.count("TIFF Directory at offset"), 3) << directories.toStdString();
  // Every one of the three directories must be LZW-compressed.
  EXPECT_EQ(directories.count("Compression Scheme: LZW"), 3);
  const QString pages = tesseractText(tiffRun.json["outputURL"].toString());
  for (const char* label : {"Frame 1", "Frame 2", "Frame 3"}) {
    EXPECT_TRUE(pages.contains(label)) << "every page is its own: " << pages.toStdString();
  }
}

// With `--choose none` nothing is covered, but metadata must still be removed. The IBAN staying
// readable by OCR shows that the image itself was left intact.
TEST_F(E2EImage, NoFindingsChosenStillStripsMetadata) {
  const QString jpeg = folders_.original("scan.jpg");
  ASSERT_TRUE(makeJpeg(jpeg, scratch_.path()));
  ASSERT_TRUE(carriesMetadata(jpeg));
  const HarnessRun run = redactInto(jpeg, folders_.destination(), folders_.fallback(),
                                    folders_.tmp(), {"--choose", "none"});
  ASSERT_EQ(run.exitCode, 0) << run.describe().toStdString();
  EXPECT_EQ(run.json["redactedCount"].toInt(), 0);
  const QString copy = run.json["outputURL"].toString();
  EXPECT_EQ(forbiddenMetadata(copy, {"JFIF"}), QStringList());
  EXPECT_TRUE(withoutSpaces(tesseractText(copy)).contains(kPlantedIban))
      << "nothing chosen, nothing hidden";
}

}  // namespace
}  // namespace velquin
