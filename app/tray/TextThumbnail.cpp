// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/TextThumbnail.h"

#include <QFont>
#include <QPainter>
#include <QStringList>

namespace velquin {
namespace {

constexpr int pageWidth = 212;
constexpr int pageHeight = 300;
constexpr int lineCount = 30;
constexpr int margin = 6;
// (300 - 12) / 30 gives a line pitch of 9.6 px.
constexpr double linePitch = (pageHeight - 2.0 * margin) / lineCount;

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark) {
  // Input shorter than the mark never matches.
  if (bytes.size() < static_cast<qsizetype>(mark.size())) {
    return false;
  }
  qsizetype i = 0;
  for (unsigned char byte : mark) {
    if (static_cast<unsigned char>(bytes[i++]) != byte) {
      return false;
    }
  }
  return true;
}

// Length of `bytes` without a UTF-8 sequence that the end cuts short.
qsizetype completeUtf8Length(const QByteArray& bytes) {
  const qsizetype size = bytes.size();
  // The scan looks back at most 4 bytes, the longest UTF-8 sequence, and never before the start.
  for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) {
      continue;  // a continuation byte: look further back for its lead
    }
    // An ASCII byte, or any byte that is not a lead, counts as complete on its own, so the length
    // stays whole.
    int needed = 1;
    if ((byte & 0xE0) == 0xC0) {
      needed = 2;
    } else if ((byte & 0xF0) == 0xE0) {
      needed = 3;
    } else if ((byte & 0xF8) == 0xF0) {
      needed = 4;
    }
    // For bytes ending E2 82, back 1 is a continuation byte and back 2 is a 3-byte lead; since 2 <
    // 3, both bytes are dropped.
    return back < needed ? size - back : size;
  }
  // This is reached when the last four bytes are all continuation bytes, or when the array is
  // empty.
  return size;
}

}  // namespace

QByteArray textHead(QByteArray bytes, bool truncated) {
  if (!truncated) {
    return bytes;
  }
  // The 4-byte marks are tested first because FF FE 00 00 also begins with the 2-byte mark FF FE;
  // the length is rounded down to a multiple of 4, so 8191 becomes 8188.
  if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}) || startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) {
    bytes.truncate(bytes.size() - bytes.size() % 4);
  } else if (startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF})) {
    // The length is rounded down to whole 2-byte units, so 8191 becomes 8190.
    bytes.truncate(bytes.size() - bytes.size() % 2);
  } else {
    // Without a mark, the bytes are treated as UTF-8.
    bytes.truncate(completeUtf8Length(bytes));
  }
  return bytes;
}

QImage textPage(const QString& text) {
  // The page is an opaque format with no alpha channel.
  QImage page(pageWidth, pageHeight, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  QFont font("DejaVu Sans Mono");
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(9);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // The clip keeps text inside the margins, so long lines are cut at the right edge.
  painter.setClipRect(QRect(margin, margin, pageWidth - 2 * margin, pageHeight - 2 * margin));
  QString normalised = text;
  // CRLF is replaced first so that each pair becomes one newline, not two.
  normalised.replace("\r\n", "\n").replace('\r', '\n').replace('\t', "    ");
  const QStringList lines = normalised.split('\n');
  const int ascent = painter.fontMetrics().ascent();
  for (int i = 0; i < lineCount && i < lines.size(); ++i) {
    const double baseline = margin + i * linePitch + ascent;
    // At most 200 characters of each line are drawn; the clip hides whatever passes the edge.
    painter.drawText(QPointF(margin, baseline), lines[i].left(200));
  }
  return page;
}

}  // namespace velquin
