// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/analysis/TextFileReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>

#include "library/documents/AnalysisError.h"

namespace velquin {
namespace {

// The name labels the case when an EXPECT fails.
struct DecodeCase {
  const char* name;
  QByteArray bytes;
  QString text;
};

// Values above 127 pass through char as the same byte, and 0 is kept, where a string literal would
// end.
QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int value : values) bytes.append(static_cast<char>(value));
  return bytes;
}

// For example, "abc\xC3" is cut-off UTF-8, so the whole input is read as Latin-1, not only its
// last byte. After FF FE, two zero bytes make the input UTF-32LE rather than UTF-16LE.
TEST(AnalyzerReadText, DecodesByMarkThenStrictUtf8ThenLatin1) {
  const DecodeCase cases[] = {
      {"empty", QByteArray(), QString()},
      {"ascii", "plain", "plain"},
      {"utf8", "caff\xC3\xA8", QStringLiteral(u"caffè")},
      {"latin1 e-grave", "caff\xE8", QStringLiteral(u"caffè")},
      {"0x80 is U+0080, not the euro sign", bytesOf({0x80}), QString(QChar(0x80))},
      {"crlf kept", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"nul kept", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
      {"utf8 mark stripped", "\xEF\xBB\xBFhi", "hi"},
      {"only the first mark is an encoding marker", "\xEF\xBB\xBF\xEF\xBB\xBFhi",
       QStringLiteral(u"\uFEFFhi")},
      {"utf16le mark stripped", bytesOf({0xFF, 0xFE, 'h', 0, 0xE8, 0}), QStringLiteral(u"hè")},
      {"utf16be mark stripped", bytesOf({0xFE, 0xFF, 0, 'h', 0, 0xE8}), QStringLiteral(u"hè")},
      {"utf16le surrogate pair", bytesOf({0xFF, 0xFE, 0x34, 0xD8, 0x1E, 0xDD}),
       QStringLiteral(u"\U0001D11E")},
      {"utf32le before utf16le", bytesOf({0xFF, 0xFE, 0, 0, 'h', 0, 0, 0, 0x1E, 0xD1, 1, 0}),
       QStringLiteral(u"h\U0001D11E")},
      {"utf32be", bytesOf({0, 0, 0xFE, 0xFF, 0, 0, 0, 'h'}), "h"},
      {"truncated utf8 is latin1", "abc\xC3", QStringLiteral(u"abcÃ")},
      {"encoded surrogate is latin1", "\xED\xA0\x80", QStringLiteral(u"í\u00A0\u0080")},
      {"overlong utf8 is latin1", "\xC0\xAF", QStringLiteral(u"À¯")},
      {"utf8 mark with bad utf8 is latin1", "\xEF\xBB\xBF\xE8",
       QStringLiteral(u"ï»¿è")},
      {"odd utf16 falls back to latin1", bytesOf({0xFF, 0xFE, 'h'}), QStringLiteral(u"ÿþh")},
      {"utf32 above U+10FFFF falls back", bytesOf({0xFF, 0xFE, 0, 0, 0, 0, 0x11, 0}),
       QString::fromLatin1(bytesOf({0xFF, 0xFE, 0, 0, 0, 0, 0x11, 0}))},
  };
  // Each case's name is added to the failure message.
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(decodeText(c.bytes), c.text) << c.name;
  }
}

class AnalyzerReadTextFile : public ::testing::Test {
 protected:
  // The QFile is destroyed, and so closed and flushed, when write returns, before the test reads
  // the path.
  std::filesystem::path write(const char* name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return dir_.filePath(name).toStdString();
  }
  // The folder is removed with the fixture after each test.
  QTemporaryDir dir_;
};

TEST_F(AnalyzerReadTextFile, ReadsTheFileAsDecoded) {
  // The CRLF survives, and the lone E8 byte is read as the Latin-1 è.
  EXPECT_EQ(readText(write("a.txt", "IBAN\r\ncaff\xE8")), QStringLiteral(u"IBAN\r\ncaffè"));
  EXPECT_EQ(readText(write("empty.txt", QByteArray())), QString());
}

TEST_F(AnalyzerReadTextFile, MissingUnreadableAndOversizedFilesAreUnreadable) {
  const std::filesystem::path big = write("big.txt", "x");
  // Growing the file to one byte past maxTextFileSize reaches the limit without writing that much
  // data.
  std::filesystem::resize_file(big, static_cast<std::uintmax_t>(maxTextFileSize) + 1);

  // A missing file, the folder itself and the oversized file must each throw the unreadable case.
  for (const std::filesystem::path& path :
       {std::filesystem::path(dir_.filePath("missing.txt").toStdString()),
        std::filesystem::path(dir_.path().toStdString()), big}) {
    try {
      readText(path);
      // This is reached only if readText returned instead of throwing.
      ADD_FAILURE() << path << " was read";
    } catch (const AnalysisError& error) {
      EXPECT_EQ(error.errorCase(), AnalysisError::Case::unreadable) << path;
    }
  }
}

}  // namespace
}  // namespace velquin
