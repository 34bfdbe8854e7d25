// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a plain-text file whole into UTF-16 text, deciding its encoding.
//
// The attempts, in order, the first that decodes the whole file winning:
//   1. a byte-order mark: UTF-32LE or UTF-32BE (tested before UTF-16, whose mark is
//      their prefix), UTF-16LE, UTF-16BE or UTF-8. The mark only names the encoding
//      and is not part of the text; a second mark after it is text (U+FEFF).
//   2. strict UTF-8: any malformed, overlong, surrogate or truncated sequence
//      fails the attempt;
//   3. ISO-8859-1, byte for byte (0x80 is U+0080, not the euro sign of cp1252),
//      which reads every file.
// The text is returned exactly as decoded: line endings (CRLF included) and NUL
// characters stay. A file that cannot be opened or read, or that is larger than
// maxTextFileSize, throws AnalysisError::unreadable.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>

namespace velquin {

// Largest text file read: 256 MiB.
inline constexpr std::int64_t maxTextFileSize = std::int64_t{256} * 1024 * 1024;

QString readText(const std::filesystem::path& url);

// The decoding of readText applied to bytes already in memory.
QString decodeText(const QByteArray& bytes);

}  // namespace velquin
