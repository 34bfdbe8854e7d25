// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/FileUrls.h"

namespace velquin {
namespace {

// Control bytes, space, DEL and every byte from 0x80 are the ones a URI cannot carry raw, so a
// Latin-1 name byte such as 0xE9 is caught here.
bool mustBeEscaped(unsigned char byte) { return byte <= 0x20 || byte >= 0x7F; }

// Only those bytes are escaped and everything else is copied, so escapes already in the line, such
// as "%20", pass through once; 0xE9 becomes "%E9" (high nibble E, low nibble 9).
QByteArray escapedRawBytes(const QByteArray& line) {
  static constexpr char hex[] = "0123456789ABCDEF";
  QByteArray escaped;
  escaped.reserve(line.size());
  for (const char character : line) {
    const auto byte = static_cast<unsigned char>(character);
    if (mustBeEscaped(byte)) {
      escaped.append('%').append(hex[byte >> 4]).append(hex[byte & 0x0F]);
    } else {
      escaped.append(character);
    }
  }
  return escaped;
}

}  // namespace

QList<QUrl> uriListURLs(const QByteArray& list) {
  QList<QUrl> urls;
  qsizetype start = 0;
  while (start < list.size()) {
    qsizetype end = list.indexOf("\r\n", start);
    if (end < 0) end = list.size();
    const QByteArray line = list.mid(start, end - start);
    // Skips the two bytes of CR LF; on the last line, which has no terminator, end is the list
    // size, so start passes it and the loop stops.
    start = end + 2;
    if (line.isEmpty() || line.startsWith('#')) continue;
    // A line that is still malformed yields an invalid QUrl, which is appended all the same.
    urls.append(QUrl::fromEncoded(escapedRawBytes(line), QUrl::StrictMode));
  }
  return urls;
}

QUrl fileURL(const std::filesystem::path& path) {
  // RFC 3986's path characters beside the unreserved ones stay as they are.
  static const QByteArray pathCharacters("/!$&'()*+,;=:@");
  const QByteArray bytes(path.c_str(), static_cast<qsizetype>(path.native().size()));
  return QUrl::fromEncoded("file://" + bytes.toPercentEncoding(pathCharacters), QUrl::StrictMode);
}

std::filesystem::path localFilePath(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return {};
  // A fully encoded path is pure ASCII, so toLatin1 loses nothing and each escape is decoded
  // exactly once into its raw byte.
  return std::filesystem::path(
      QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

}  // namespace velquin
