// SPDX-License-Identifier: GPL-3.0-or-later
// Text decoding keeps every character of a UTF-32 file, U+FEFF (ZERO WIDTH NO-BREAK
// SPACE) after the byte-order mark and in the middle of the text included.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "library/analysis/TextFileReader.h"

namespace velquin {
namespace {

QByteArray utf32(std::u32string_view text, bool bigEndian) {
  QByteArray bytes;
  for (const char32_t c : text) {
    for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((c >> (bigEndian ? 24 - 8 * i : 8 * i)) & 0xFF));
  }
  return bytes;
}

TEST(FuzzTextRegression, Utf32KeepsZeroWidthNoBreakSpaces) {
  const std::u32string_view text = U"\uFEFFa\uFEFFb\U0001D11E";
  // Built unit by unit: QString::fromUtf16 would itself drop the leading U+FEFF.
  const std::u16string_view units = u"\uFEFFa\uFEFFb\U0001D11E";
  const QString expected(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
  for (const bool bigEndian : {true, false}) {
    const QByteArray bytes = utf32(U"\uFEFF", bigEndian) + utf32(text, bigEndian);
    EXPECT_EQ(decodeText(bytes), expected) << (bigEndian ? "big" : "little");
  }
}

// The minimised input of the text target: a UTF-32LE mark, then U+FEFF, "a",
// U+FEFF, "b" and a character outside the BMP.
TEST(FuzzTextRegression, Utf32FileKeepsZeroWidthNoBreakSpaces) {
  const QString text =
      readText(std::filesystem::path(VELQUIN_FIXTURES) / "regressions" / "utf32-feff-after-bom.txt");
  EXPECT_EQ(text, QString::fromUcs4(U"x\uFEFFa\uFEFFb\U0001D11E").mid(1));
  EXPECT_EQ(text.count(QChar(0xFEFF)), 2);
}

}  // namespace
}  // namespace velquin
