// SPDX-License-Identifier: GPL-3.0-or-later
// readText (through a file) and decodeText over arbitrary bytes.
//
// Contract: both give the same text; the text encodes back to exactly the input in
// the encoding that was chosen: a byte-order mark's encoding (mark included), else
// UTF-8 when the bytes are well-formed UTF-8, else ISO-8859-1 byte for byte.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFile.h"
#include "library/analysis/TextFileReader.h"

namespace {

bool isLatin1Of(const QString& text, const QByteArray& bytes) {
  if (text.size() != bytes.size()) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].unicode() != static_cast<unsigned char>(bytes[i])) return false;
  }
  return true;
}

bool isWellFormedUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString decoded = decoder.decode(bytes);
  return !decoder.hasError();
}

QByteArray rawUtf16(const QString& text, bool bigEndian) {
  QByteArray out;
  for (const QChar unit : text) {
    const char16_t u = unit.unicode();
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out.append(bigEndian ? high : low);
    out.append(bigEndian ? low : high);
  }
  return out;
}

QByteArray utf32(const QString& text, bool bigEndian) {
  QByteArray out;
  for (const char32_t c : text.toUcs4()) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      out.append(static_cast<char>((c >> shift) & 0xFF));
    }
  }
  return out;
}

// Whether `text` is `bytes` decoded under one of the byte-order marks.
bool matchesByteOrderMark(const QString& text, const QByteArray& bytes) {
  const QByteArray utf32BigEndianMark("\x00\x00\xFE\xFF", 4);
  const QByteArray utf32LittleEndianMark("\xFF\xFE\x00\x00", 4);
  if (bytes.startsWith(utf32BigEndianMark) && utf32BigEndianMark + utf32(text, true) == bytes) return true;
  if (bytes.startsWith(utf32LittleEndianMark) && utf32LittleEndianMark + utf32(text, false) == bytes) return true;
  if (bytes.startsWith("\xFF\xFE")) return "\xFF\xFE" + rawUtf16(text, false) == bytes;
  if (bytes.startsWith("\xFE\xFF")) return "\xFE\xFF" + rawUtf16(text, true) == bytes;
  if (bytes.startsWith("\xEF\xBB\xBF")) return "\xEF\xBB\xBF" + text.toUtf8() == bytes;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString decoded = velquin::decodeText(bytes);
  const QString read = velquin::readText(velquin::fuzz::writeScratchFile("text.txt", data, size));
  VELQUIN_FUZZ_CHECK(read == decoded, "readText and decodeText differ");
  if (matchesByteOrderMark(decoded, bytes)) return 0;
  if (isWellFormedUtf8(bytes)) {
    VELQUIN_FUZZ_CHECK(decoded.toUtf8() == bytes, "well-formed UTF-8 not read as UTF-8");
  } else {
    VELQUIN_FUZZ_CHECK(isLatin1Of(decoded, bytes), "text is neither a marked encoding, UTF-8 nor ISO-8859-1");
  }
  return 0;
}
