// SPDX-License-Identifier: GPL-3.0-or-later
// PDFs that are read in a moment but drawn for a long time, for the tests of page
// rendering in a child process.
//
// crossingStrokesPdf(strokes): one A4 page whose text layer holds an e-mail
// address over `strokes` random lines in one path, stroked once: the PDF library
// draws it as one operation, and with 400,000 strokes its drawing takes gigabytes
// and minutes. separateStrokesPdf(pages, lines): `pages` A4 pages, each of
// `lines` separately stroked random lines over an address: seconds a page, in
// little memory.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <vector>

#include "tests/pdf/PdfTestFiles.h"

namespace velquin::testing {

namespace slowpdf {

inline const QByteArray kA4 = "[0 0 595 842]";

inline QByteArray randomLines(QRandomGenerator& random, int count, const char* end) {
  QByteArray lines;
  lines.reserve(static_cast<qsizetype>(count) * 34);
  for (int line = 0; line < count; ++line) {
    for (int corner = 0; corner < 4; ++corner) {
      lines += QByteArray::number(random.bounded(5950) / 10.0, 'f', 1);
      lines += corner == 1 ? " m " : corner == 3 ? " l" : " ";
    }
    lines += end;
  }
  return lines;
}

}  // namespace slowpdf

inline QByteArray crossingStrokesPdf(int strokes) {
  QRandomGenerator random(7);
  return makePdf({{"0.2 w\n" + slowpdf::randomLines(random, strokes, "\n") +
                       "S\nBT /F1 14 Tf 72 760 Td (giulia.conti@example.com) Tj ET\n",
                   {}, slowpdf::kA4}});
}

inline QByteArray separateStrokesPdf(int pages, int lines) {
  QRandomGenerator random(11);
  std::vector<PdfPage> contents;
  for (int page = 0; page < pages; ++page) {
    contents.push_back({"0.3 w\n" + slowpdf::randomLines(random, lines, " S\n") + "BT /F1 14 Tf 72 760 Td (page" +
                            QByteArray::number(page) + "@example.com) Tj ET\n",
                        {}, slowpdf::kA4});
  }
  return makePdf(contents);
}

}  // namespace velquin::testing
