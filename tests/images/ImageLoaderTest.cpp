// SPDX-License-Identifier: GPL-3.0-or-later
#include <QColorSpace>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include "library/documents/AnalysisError.h"
#include "library/images/FrameSequence.h"
#include "library/images/ImageLoader.h"
#include "library/images/ImageWriter.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

using testing::runToolOrFail;
using testing::writeFile;

// Runs the action and passes only if it throws an AnalysisError whose case is unreadable; a normal
// return is a failure, and any other exception type leaves this helper.
void expectUnreadable(const std::function<void()>& action, const char* what) {
  try {
    action();
    ADD_FAILURE() << what << ": no error";
  } catch (const AnalysisError& error) {
    EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable) << what;
  }
}

QImage filled(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32) {
  QImage image(size, format);
  image.fill(colour);
  return image;
}

enum class Marker { red, blue, white };

// Thresholds allow for JPEG and HEIF coding error: a strongly red or strongly blue pixel is
// classed as such, and any other pixel, including blurred mixtures, counts as white.
Marker classify(QRgb pixel) {
  if (qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90) return Marker::red;
  if (qBlue(pixel) > 180 && qRed(pixel) < 90 && qGreen(pixel) < 90) return Marker::blue;
  return Marker::white;
}

// Stored image 80x40: red square at the stored top-left, blue at the stored
// top-right. Each orientation moves them to known corners of the upright image.
TEST(ImageLoader, ExifOrientationsComeBackUpright) {
  QTemporaryDir folder;
  QImage stored = filled({80, 40}, Qt::white);
  // Red fills columns 0 to 15 and blue fills columns 64 to 79, both on rows 0 to 15.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      stored.setPixel(x, y, qRgb(255, 0, 0));
      stored.setPixel(79 - x, y, qRgb(0, 0, 255));
    }
  }
  enum Corner { topLeft, topRight, bottomRight, bottomLeft };
  struct OrientationCase {
    int orientation;
    Corner red;
    Corner blue;
  };
  // For each EXIF orientation, the upright corner where each square must land; orientation 6, for
  // example, puts the red square top-right and the blue one bottom-right.
  const OrientationCase cases[] = {
      {1, topLeft, topRight},     {2, topRight, topLeft},  {3, bottomRight, bottomLeft}, {4, bottomLeft, bottomRight},
      {5, topLeft, bottomLeft},   {6, topRight, bottomRight}, {7, bottomRight, topRight}, {8, bottomLeft, topLeft},
  };
  for (const auto& testCase : cases) {
    const QString path = folder.filePath(QString("o%1.jpg").arg(testCase.orientation));
    ASSERT_TRUE(stored.save(path, "jpeg", 95));
    // The # after the tag name makes exiftool write the number itself rather than its text form.
    runToolOrFail("exiftool", {"-overwrite_original", QString("-Orientation#=%1").arg(testCase.orientation), path});
    const QImage upright = ImageLoader::load(path, 0);
    // Orientations 5 to 8 turn the picture a quarter, so the 80x40 stored image must come back as
    // 40x80.
    const bool turned = testCase.orientation >= 5;
    ASSERT_EQ(upright.size(), turned ? QSize(40, 80) : QSize(80, 40)) << testCase.orientation;
    // Probes sit 5 or 6 pixels in from each corner, inside the 16-pixel squares; the probes array
    // is in the same order as the Corner enum, so a Corner value indexes it directly.
    const int right = upright.width() - 6;
    const int bottom = upright.height() - 6;
    const QPoint probes[] = {{5, 5}, {right, 5}, {right, bottom}, {5, bottom}};
    EXPECT_EQ(classify(upright.pixel(probes[testCase.red])), Marker::red) << testCase.orientation;
    EXPECT_EQ(classify(upright.pixel(probes[testCase.blue])), Marker::blue) << testCase.orientation;
  }
}

TEST(ImageLoader, ReducedDecodeKeepsTheUprightAspect) {
  QTemporaryDir folder;
  const QString plain = folder.filePath("large.jpg");
  const QString turned = folder.filePath("turned.jpg");
  ASSERT_TRUE(filled({4000, 3000}, QColor(10, 120, 200)).save(plain, "jpeg"));
  ASSERT_TRUE(QFile::copy(plain, turned));
  // The turned copy has the same pixels but orientation 6, so its upright shape is 3000x4000.
  runToolOrFail("exiftool", {"-overwrite_original", "-Orientation#=6", turned});
  struct SizeCase {
    const QString& path;
    std::optional<int> maximum;
    QSize expected;
  };
  // The maximum bounds the longer upright side: 4000x3000 at 160 gives 160x120, the turned file
  // gives 120x160, a maximum at or above 4000 or none keeps full size, and a maximum of 1 still
  // gives 1x1.
  const SizeCase cases[] = {
      {plain, 160, {160, 120}},   {turned, 160, {120, 160}},   {plain, 5000, {4000, 3000}},
      {plain, 4000, {4000, 3000}}, {plain, std::nullopt, {4000, 3000}}, {turned, 1, {1, 1}},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(ImageLoader::load(testCase.path, 0, testCase.maximum).size(), testCase.expected)
        << testCase.path.toStdString() << " " << testCase.maximum.value_or(-1);
  }
  EXPECT_EQ(ImageLoader::reducedSize({4000, 3000}, 160), QSize(160, 120));
  EXPECT_EQ(ImageLoader::reducedSize({3000, 4000}, 160), QSize(120, 160));
  // 10000x10 scaled to 100 would make the short side 0.1; it comes back as 1, so reducedSize never
  // lets a side fall to zero.
  EXPECT_EQ(ImageLoader::reducedSize({10000, 10}, 100), QSize(100, 1));
}

TEST(ImageLoader, FramesOfMultiFrameFormats) {
  QTemporaryDir folder;
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  QStringList frames;
  for (int index = 0; index < 3; ++index) {
    frames << folder.filePath(QString("f%1.png").arg(index));
    ASSERT_TRUE(filled({24, 16}, colours[index]).save(frames.back()));
  }
  const QString webp = folder.filePath("anim.webp");
  const QString apng = folder.filePath("anim.png");
  // img2webp builds a three-frame animation of red, green and blue with a 100 ms frame duration.
  runToolOrFail("img2webp", {"-o", webp, "-d", "100", frames[0], frames[1], frames[2]});
  runToolOrFail("apngasm", {apng, frames[0], frames[1], frames[2]});

  EXPECT_EQ(ImageLoader::frameCount(webp), 3);
  FrameSequence webpFrames(webp);
  ASSERT_EQ(webpFrames.count(), 3);
  for (const QColor& colour : colours) {
    const QImage frame = webpFrames.next();
    EXPECT_EQ(QColor(frame.pixel(5, 5)), colour);
  }
  EXPECT_FALSE(webpFrames.hasNext());
  // Asking for a frame after the last one throws unreadable rather than returning an empty image.
  expectUnreadable([&] { webpFrames.next(); }, "past the last frame");
  // load reaches any frame by index directly; index 2 is the blue one.
  EXPECT_EQ(QColor(ImageLoader::load(webp, 2).pixel(5, 5)), QColor(Qt::blue));

  EXPECT_EQ(ImageLoader::frameCount(apng), 3);
  // For APNG, frameCount reports all three frames, but FrameSequence gives only one and load
  // refuses index 1: only the first frame is decoded.
  EXPECT_EQ(FrameSequence(apng).count(), 1);
  EXPECT_EQ(QColor(ImageLoader::load(apng, 0).pixel(5, 5)), QColor(Qt::red));
  expectUnreadable([&] { ImageLoader::load(apng, 1); }, "second APNG frame");
  // An index equal to the frame count, or negative, is refused like a missing frame.
  expectUnreadable([&] { ImageLoader::load(webp, 3); }, "index == count");
  expectUnreadable([&] { ImageLoader::load(webp, -1); }, "negative index");
}

TEST(ImageLoader, GifFramesAreReachedInOrder) {
  QTemporaryDir folder;
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  ImageWriter writer("image/gif", {}, 0);
  for (const QColor& colour : colours) writer.addFrame(filled({24, 16}, colour), 0.1);
  const QString gif = folder.filePath("anim.gif");
  ASSERT_TRUE(writeFile(gif, writer.finish()));

  EXPECT_EQ(ImageLoader::frameCount(gif), 3);
  FrameSequence sequence(gif);
  ASSERT_EQ(sequence.count(), 3);
  for (const QColor& colour : colours) EXPECT_EQ(QColor(sequence.next().pixel(3, 3)), colour);
  // Loads go from last to first, so each index must be reachable without having read the frames
  // before it.
  for (int index = 2; index >= 0; --index) {
    EXPECT_EQ(QColor(ImageLoader::load(gif, index).pixel(3, 3)), colours[index]) << index;
  }
  expectUnreadable([&] { ImageLoader::load(gif, 3); }, "index == count");
}

TEST(ImageLoader, TiffPagesAreReachedInOrder) {
  QTemporaryDir folder;
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  // The same encoder properties that ImageOutput gives TIFF destinations.
  ImageWriter writer("image/tiff", {std::nullopt, 5});
  for (const QColor& colour : colours) writer.addFrame(filled({24, 16}, colour));
  const QString tiff = folder.filePath("pages.tiff");
  ASSERT_TRUE(writeFile(tiff, writer.finish()));

  EXPECT_EQ(ImageLoader::frameCount(tiff), 3);
  FrameSequence sequence(tiff);
  ASSERT_EQ(sequence.count(), 3);
  for (const QColor& colour : colours) EXPECT_EQ(QColor(sequence.next().pixel(3, 3)), colour);
  EXPECT_EQ(QColor(ImageLoader::load(tiff, 1).pixel(3, 3)), QColor(Qt::green));
}

TEST(ImageLoader, RejectsWhatIsNotAnImage) {
  QTemporaryDir folder;
  const QString text = folder.filePath("notes.png");
  // The content is text although the name ends in .png, so frameCount gives 0 and load throws: the
  // extension alone does not make a file readable.
  ASSERT_TRUE(writeFile(text, "IBAN IT60 X054 2811 1010 0000 0123 456"));
  EXPECT_EQ(ImageLoader::frameCount(text), 0);
  EXPECT_EQ(ImageLoader::frameCount(folder.filePath("missing.jpg")), 0);
  expectUnreadable([&] { ImageLoader::load(text, 0); }, "text file");
  // Constructing a FrameSequence on such a file already throws, before any call to next().
  expectUnreadable([&] { FrameSequence sequence(text); }, "text file sequence");
  expectUnreadable([&] { ImageLoader::load(folder.filePath("missing.jpg"), 0); }, "missing file");
}

TEST(ImageLoader, ColourSpaceIsConvertedAndDropped) {
  QTemporaryDir folder;
  QImage image = filled({8, 8}, QColor(200, 40, 40));
  image.setColorSpace(QColorSpace::DisplayP3);
  const QString path = folder.filePath("p3.png");
  ASSERT_TRUE(image.save(path));
  const QImage loaded = ImageLoader::load(path, 0);
  // The pixels are converted and the colour space is cleared, so the loaded image is plain RGB32
  // with no colour space attached.
  EXPECT_FALSE(loaded.colorSpace().isValid());
  EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
  EXPECT_GT(qRed(loaded.pixel(1, 1)), 200);  // a P3 red is more saturated than sRGB's
}

TEST(ImageLoader, HeifWithAndWithoutAlpha) {
  QTemporaryDir folder;
  // Left half opaque blue, right half fully transparent.
  QImage translucent = filled({64, 48}, Qt::transparent, QImage::Format_ARGB32);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 32; ++x) translucent.setPixel(x, y, qRgba(0, 0, 255, 255));
  }
  ASSERT_TRUE(translucent.save(folder.filePath("alpha.png")));
  ASSERT_TRUE(filled({64, 48}, QColor(0, 200, 0)).save(folder.filePath("opaque.png")));
  runToolOrFail("heif-enc", {"-q", "90", folder.filePath("alpha.png"), "-o", folder.filePath("alpha.heic")});
  runToolOrFail("heif-enc", {"-q", "90", folder.filePath("opaque.png"), "-o", folder.filePath("opaque.heic")});

  const QImage alpha = ImageLoader::load(folder.filePath("alpha.heic"), 0);
  ASSERT_EQ(alpha.size(), QSize(64, 48));
  EXPECT_TRUE(alpha.hasAlphaChannel());
  // x = 60 lies in the transparent half; alpha under 20 rather than 0 leaves room for lossy HEIF
  // coding.
  EXPECT_LT(qAlpha(alpha.pixel(60, 10)), 20);
  EXPECT_GT(qBlue(alpha.pixel(10, 10)), 200);

  // A maximum of 32 halves 64x48 to 32x24.
  const QImage opaque = ImageLoader::load(folder.filePath("opaque.heic"), 0, 32);
  EXPECT_EQ(opaque.size(), QSize(32, 24));
  EXPECT_FALSE(opaque.hasAlphaChannel());
  EXPECT_GT(qGreen(opaque.pixel(5, 5)), 170);
  EXPECT_EQ(ImageLoader::frameCount(folder.filePath("opaque.heic")), 1);
  FrameSequence sequence(folder.filePath("alpha.heic"));
  EXPECT_EQ(sequence.count(), 1);
  EXPECT_EQ(sequence.next().size(), QSize(64, 48));
}

TEST(ImageLoader, HeifTopLevelImagesFollowThePrimary) {
  QTemporaryDir folder;
  ASSERT_TRUE(filled({32, 32}, Qt::red).save(folder.filePath("red.png")));
  ASSERT_TRUE(filled({32, 32}, Qt::blue).save(folder.filePath("blue.png")));
  const QString path = folder.filePath("two.heic");
  // heif-enc stores two top-level images, red first, so the red one is the primary.
  runToolOrFail("heif-enc", {"-q", "90", folder.filePath("red.png"), folder.filePath("blue.png"), "-o", path});
  EXPECT_EQ(ImageLoader::frameCount(path), 2);
  FrameSequence sequence(path);
  ASSERT_EQ(sequence.count(), 2);
  EXPECT_EQ(classify(sequence.next().pixel(16, 16)), Marker::red);
  EXPECT_EQ(classify(sequence.next().pixel(16, 16)), Marker::blue);
  EXPECT_EQ(classify(ImageLoader::load(path, 1).pixel(16, 16)), Marker::blue);
  expectUnreadable([&] { ImageLoader::load(path, 2); }, "index == count");
}

TEST(ImageLoader, LargeImageDecodesAtFullSize) {
  QTemporaryDir folder;
  const QString path = folder.filePath("large.png");
  // 9000x8000 is 72 million pixels; both load and FrameSequence must decode it at full size, so
  // the refusal of huge declared sizes must not catch a real image of this size.
  ASSERT_TRUE(filled({9000, 8000}, QColor(250, 250, 250)).save(path));
  const QImage image = ImageLoader::load(path, 0);
  EXPECT_EQ(image.size(), QSize(9000, 8000));
  EXPECT_EQ(FrameSequence(path).next().size(), QSize(9000, 8000));
}

// Builds a PNG chunk: big-endian data length, four-byte type, data, then zlib's crc32 over type
// and data, also big-endian.
QByteArray pngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk;
  const auto length = static_cast<quint32>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) chunk.append(static_cast<char>((length >> shift) & 0xFF));
  const QByteArray body = QByteArray(type, 4) + data;
  const auto crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                                              static_cast<uInt>(body.size())));
  chunk += body;
  for (int shift = 24; shift >= 0; shift -= 8) chunk.append(static_cast<char>((crc >> shift) & 0xFF));
  return chunk;
}

// A valid PNG of a few hundred bytes whose header declares width x height pixels.
QByteArray hugePngHeader(quint32 width, quint32 height) {
  QByteArray header;
  // Width and height go into the IHDR data as four big-endian bytes each.
  for (quint32 value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) header.append(static_cast<char>((value >> shift) & 0xFF));
  }
  header.append("\x08\x02\x00\x00\x00", 5);
  // Only one short row of zero bytes is compressed, so the IDAT carries far less data than the
  // header declares.
  const QByteArray row(1 + 3 * 64, '\0');
  // qCompress puts a four-byte length in front of the zlib stream; mid(4) drops it and leaves the
  // stream that IDAT holds.
  return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", qCompress(row).mid(4)) +
         pngChunk("IEND", QByteArray());
}

void expectUnreadableInSmallChild(const QString& path);

TEST(ImageLoader, HugeDeclaredSizeIsRefusedBeforeDecoding) {
  QTemporaryDir folder;
  const QString png = folder.filePath("bomb.png");
  ASSERT_TRUE(writeFile(png, hugePngHeader(100000, 100000)));
  // Its stored size is 40 x 30, its coded picture 7680 x 25984.
  const QString heic = QStringLiteral(VELQUIN_FIXTURES "/regressions/heic-stream-larger-than-its-size.heic");
  // Each file is checked in its own child process.
  for (const QString& path : {png, heic}) {
    expectUnreadableInSmallChild(path);
  }
}

void expectUnreadableInSmallChild(const QString& path) {
  // Forking means an allocation for the declared size can only kill the child, not the test
  // runner.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__)
    // The child's address space is capped at 2 GiB (2 << 30 bytes), so decoding a declared
    // 100000x100000 picture cannot succeed; under AddressSanitizer the cap is skipped, since its
    // shadow memory alone needs far more address space.
    const rlimit limit{2ull << 30, 2ull << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    // Exit codes: 0 when load throws unreadable, 1 when load returns an image, 2 for another
    // AnalysisError case, 3 for any other exception, and 4 when FrameSequence delivers a frame.
    int code = 1;
    try {
      ImageLoader::load(path, 0);
    } catch (const AnalysisError& error) {
      code = error.errorCase() == AnalysisError::Case::unreadable ? 0 : 2;
    } catch (...) {
      code = 3;
    }
    // This check changes the code only if next() returns; an AnalysisError keeps the earlier code,
    // and any other exception ends the child abnormally, which the WIFEXITED check reports.
    try {
      FrameSequence(path).next();
      code = 4;
    } catch (const AnalysisError&) {
    }
    // _exit skips atexit handlers and stdio flushing, so the child does not run cleanup or repeat
    // output it inherited from the parent.
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << path.toStdString();
  EXPECT_EQ(WEXITSTATUS(status), 0) << path.toStdString();
}

}  // namespace
}  // namespace velquin
