// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/analysis/TextFileReader.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

#include "library/documents/AnalysisError.h"
#include "library/documents/QtFileName.h"

namespace velquin {

namespace {

enum class ByteOrder { little, big };

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix) {
  // Input shorter than the prefix never matches, so an empty file has no mark.
  if (bytes.size() < static_cast<qsizetype>(prefix.size())) return false;
  qsizetype i = 0;
  for (unsigned char byte : prefix) {
    if (static_cast<unsigned char>(bytes[i++]) != byte) return false;
  }
  return true;
}

// Builds one number from `width` bytes at `offset`: bytes 0x41 0x00 at width 2 give 0x0041
// little-endian and 0x4100 big-endian; callers check the length first so every read stays in
// range.
std::uint32_t unitAt(const QByteArray& bytes, qsizetype offset, int width, ByteOrder order) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    const int shift = order == ByteOrder::little ? 8 * i : 8 * (width - 1 - i);
    value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << shift;
  }
  return value;
}

// UTF-16 after its mark; an odd byte count fails. Unpaired surrogates are kept as
// the code units they are.
std::optional<QString> decodeUtf16(const QByteArray& bytes, ByteOrder order) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  // Each byte pair becomes one code unit written straight into the string, with no check of what
  // it holds.
  QString text(bytes.size() / 2, Qt::Uninitialized);
  char16_t* units = reinterpret_cast<char16_t*>(text.data());
  for (qsizetype i = 0; i < text.size(); ++i) {
    units[i] = static_cast<char16_t>(unitAt(bytes, 2 * i, 2, order));
  }
  return text;
}

// UTF-32 after its mark; a byte count not divisible by four, a surrogate or a
// value above U+10FFFF fails.
std::optional<QString> decodeUtf32(const QByteArray& bytes, ByteOrder order) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  QString text;
  text.reserve(bytes.size() / 4);
  for (qsizetype offset = 0; offset < bytes.size(); offset += 4) {
    const std::uint32_t codePoint = unitAt(bytes, offset, 4, order);
    // A value such as 0x110000 or 0xDC00 fails the whole decode rather than one character.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return std::nullopt;
    }
    // Appended unit by unit: QString::fromUcs4 would drop a U+FEFF as a byte-order mark.
    if (QChar::requiresSurrogates(codePoint)) {
      text.append(QChar(QChar::highSurrogate(codePoint)));
      text.append(QChar(QChar::lowSurrogate(codePoint)));
    } else {
      text.append(QChar(static_cast<char16_t>(codePoint)));
    }
  }
  return text;
}

std::optional<QString> decodeStrictUtf8(const QByteArray& bytes) {
  // ConvertInitialBom keeps a leading U+FEFF as a character instead of dropping it, so a second
  // mark after the UTF-8 one stays text; hasError then catches any malformed sequence.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

std::optional<QString> decodeByMark(const QByteArray& bytes) {
  // Four-byte marks are tested before two-byte ones because the UTF-32LE mark begins with the
  // UTF-16LE mark.
  if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) {
    return decodeUtf32(bytes.mid(4), ByteOrder::little);
  }
  if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) {
    return decodeUtf32(bytes.mid(4), ByteOrder::big);
  }
  if (startsWith(bytes, {0xFF, 0xFE})) return decodeUtf16(bytes.mid(2), ByteOrder::little);
  if (startsWith(bytes, {0xFE, 0xFF})) return decodeUtf16(bytes.mid(2), ByteOrder::big);
  if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) return decodeStrictUtf8(bytes.mid(3));
  return std::nullopt;
}

}  // namespace

QString decodeText(const QByteArray& bytes) {
  // A file whose mark matches but whose body fails under it is tried again from its first byte,
  // mark included, as strict UTF-8 and then Latin-1.
  if (std::optional<QString> text = decodeByMark(bytes)) return *text;
  if (std::optional<QString> text = decodeStrictUtf8(bytes)) return *text;
  // Latin-1 gives one character per byte, so this last attempt never fails.
  return QString::fromLatin1(bytes);
}

QString readText(const std::filesystem::path& url) {
  const QtFileName name(url);
  QFile file(name.text());
  if (!file.open(QIODevice::ReadOnly)) throw AnalysisError::unreadable();
  // Only an early rejection: the file may still grow, which the loop bound and the check after it
  // catch.
  if (file.size() > maxTextFileSize) throw AnalysisError::unreadable();
  // Read in pieces, so memory follows the file's real length (which may still change
  // while it is read) and never the limit.
  constexpr qint64 pieceSize = qint64{1} << 20;
  QByteArray bytes;
  try {
    bytes.reserve(file.size());
    // Reading stops once the bytes pass the limit, so a file that grew while read holds at most
    // one piece more than the limit before it is rejected below.
    while (bytes.size() <= maxTextFileSize) {
      const QByteArray piece = file.read(pieceSize);
      if (piece.isEmpty()) break;
      bytes += piece;
    }
  } catch (const std::bad_alloc&) {
    throw AnalysisError::unreadable();
  }
  if (file.error() != QFileDevice::NoError || bytes.size() > maxTextFileSize) {
    throw AnalysisError::unreadable();
  }
  return decodeText(bytes);
}

}  // namespace velquin
