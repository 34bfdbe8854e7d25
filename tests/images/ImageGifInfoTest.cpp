// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "library/images/GifInfo.h"
#include "library/images/ImageOutput.h"
#include "library/images/ImageWriter.h"
#include "tests/support/ImageTestTools.h"

namespace velquin {
namespace {

using testing::runToolOrFail;
using testing::writeFile;

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray result;
  for (int value : values) result.append(static_cast<char>(value));
  return result;
}

// The signature plus the screen bytes that every table case starts from; the GIF87a case keeps
// everything after the first six bytes and swaps only the signature.
const QByteArray kScreen = QByteArray("GIF89a") + bytes({2, 0, 2, 0, 0x80, 0, 0}) + bytes({0, 0, 0, 255, 255, 255});
// One complete image with its data, appended once for each frame a case needs; kImage.left(8) cuts
// it partway to make a truncated second frame.
const QByteArray kImage = bytes({0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 2, 0x44, 0x01, 0});
const QByteArray kTrailer = bytes({0x3B});

// Builds a graphic control extension whose delay is written low byte first, as GIF stores it; the
// table reads hundredths as seconds, so controlBlock(5) is expected as 0.05 and controlBlock(20)
// as 0.2.
QByteArray controlBlock(int hundredths) {
  return bytes({0x21, 0xF9, 4, 0, hundredths & 0xFF, hundredths >> 8, 0, 0});
}

// Builds an application extension from exactly 11 identifier bytes and a two-byte loop count, low
// byte first; the identifier must be at least 11 characters long because QByteArray copies exactly
// 11.
QByteArray loopBlock(const char* identifier, int loops) {
  return bytes({0x21, 0xFF, 11}) + QByteArray(identifier, 11) + bytes({3, 1, loops & 0xFF, loops >> 8, 0});
}

// One row of the table: the GIF bytes and what GifInfo::read must report, with delays in seconds,
// one per image read.
struct WalkerCase {
  const char* name;
  QByteArray gif;
  std::optional<int> loopCount;
  std::vector<double> delays;
};

TEST(ImageGifInfo, ByteBuiltBlockTable) {
  const QByteArray comment = bytes({0x21, 0xFE, 3, 'a', 'b', 'c', 0});
  // The rows pin down the rules: an image without a control block gets 0.1, a zero delay stays 0,
  // only the NETSCAPE2.0 and ANIMEXTS1.0 identifiers set loopCount, a control block reaches only
  // the next image even across a comment, and a cut or missing trailer keeps the images completed
  // before it.
  const WalkerCase cases[] = {
      {"frame without GCE", kScreen + kImage + kTrailer, std::nullopt, {0.1}},
      {"delay 0 stays 0", kScreen + controlBlock(0) + kImage + kTrailer, std::nullopt, {0.0}},
      {"NETSCAPE loop and delays", kScreen + loopBlock("NETSCAPE2.0", 3) + controlBlock(5) + kImage + controlBlock(20) + kImage + kTrailer,
       3, {0.05, 0.2}},
      {"ANIMEXTS loop 0", kScreen + loopBlock("ANIMEXTS1.0", 0) + kImage + kTrailer, 0, {0.1}},
      {"other application block", kScreen + loopBlock("XMP DataXMP", 7) + kImage + kTrailer, std::nullopt, {0.1}},
      {"GCE applies to the next image only", kScreen + controlBlock(7) + comment + kImage + kImage + kTrailer,
       std::nullopt, {0.07, 0.1}},
      {"truncated inside the second image", kScreen + kImage + kImage.left(8), std::nullopt, {0.1}},
      {"no trailer", kScreen + kImage, std::nullopt, {0.1}},
      {"screen only", kScreen, std::nullopt, {}},
      {"GIF87a", QByteArray("GIF87a") + kScreen.mid(6) + kImage + kTrailer, std::nullopt, {0.1}},
  };
  for (const auto& testCase : cases) {
    const auto animation = GifInfo::read(testCase.gif);
    ASSERT_TRUE(animation) << testCase.name;
    EXPECT_EQ(animation->loopCount, testCase.loopCount) << testCase.name;
    EXPECT_EQ(animation->frameDelays, testCase.delays) << testCase.name;
  }
  // A PNG signature, empty input and an unreadable path all give an empty optional rather than an
  // exception.
  EXPECT_FALSE(GifInfo::read("\x89PNG\r\n\x1A\n"));
  EXPECT_FALSE(GifInfo::read(QByteArray()));
  EXPECT_FALSE(GifInfo::readFile("/nonexistent/file.gif"));
}

TEST(ImageGifInfo, ReadsGifsicleAnimation) {
  QTemporaryDir folder;
  const QString first = folder.filePath("a.gif");
  const QString second = folder.filePath("b.gif");
  QImage frame(12, 8, QImage::Format_RGB32);
  frame.fill(Qt::red);
  ASSERT_TRUE(writeFile(first, ImageWriter::encode(frame, "image/gif")));
  frame.fill(Qt::blue);
  ASSERT_TRUE(writeFile(second, ImageWriter::encode(frame, "image/gif")));
  const QString animated = folder.filePath("animated.gif");
  // Two frames with loop count 3 and delays of 5 and 20 hundredths go into one file, which
  // gifAnimation must read back as 3 and {0.05, 0.2}.
  runToolOrFail("gifsicle", {"--loopcount=3", "--delay=5", first, "--delay=20", second, "-o", animated});
  const auto animation = ImageOutput::gifAnimation(animated);
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->loopCount, 3);
  EXPECT_EQ(animation->frameDelays, (std::vector<double>{0.05, 0.2}));

  const QString once = folder.filePath("once.gif");
  // --no-loopcount writes no looping extension, so loopCount must be absent while both frames are
  // still counted.
  runToolOrFail("gifsicle", {"--no-loopcount", first, second, "-o", once});
  const auto noLoop = ImageOutput::gifAnimation(once);
  ASSERT_TRUE(noLoop);
  EXPECT_EQ(noLoop->loopCount, std::nullopt);
  EXPECT_EQ(noLoop->frameDelays.size(), 2u);
}

TEST(ImageGifInfo, EveryTruncationAndCorruptionIsReadSafely) {
  QImage frame(12, 8, QImage::Format_ARGB32);
  frame.fill(Qt::transparent);
  ImageWriter writer("image/gif", {}, 2);
  writer.addFrame(frame, 0.3);
  writer.addFrame(frame, 0.4);
  const QByteArray gif = writer.finish();
  const auto complete = GifInfo::read(gif);
  ASSERT_TRUE(complete);
  EXPECT_EQ(complete->frameDelays, (std::vector<double>{0.3, 0.4}));
  // Every prefix from the six-byte signature to the whole file must still be read, never with more
  // than the two frames written.
  for (qsizetype length = 6; length <= gif.size(); ++length) {
    const auto partial = GifInfo::read(gif.left(length));
    ASSERT_TRUE(partial) << length;
    EXPECT_LE(partial->frameDelays.size(), 2u) << length;
  }
  // Each byte after the signature is replaced in turn by 0xFF minus itself (0x3B becomes 0xC4);
  // read must still return a value for every one of these files.
  for (qsizetype at = 6; at < gif.size(); ++at) {
    QByteArray corrupted = gif;
    corrupted[at] = static_cast<char>(0xFF - static_cast<unsigned char>(corrupted[at]));
    EXPECT_TRUE(GifInfo::read(corrupted)) << at;
  }
}

}  // namespace
}  // namespace velquin
