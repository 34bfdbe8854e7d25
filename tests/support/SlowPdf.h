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

namespace velquin::testing {

namespace slowpdf {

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

inline QByteArray document(const std::vector<QByteArray>& contents) {
  std::vector<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {},
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  QByteArray kids;
  for (std::size_t page = 0; page < contents.size(); ++page) {
    const int pageObject = 4 + 2 * static_cast<int>(page);
    kids += QByteArray::number(pageObject) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                      QByteArray::number(pageObject + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    objects.push_back("<< /Length " + QByteArray::number(contents[page].size()) + " >>\nstream\n" + contents[page] +
                      "\nendstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(static_cast<int>(contents.size())) +
               " >>";
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  for (std::size_t index = 0; index < objects.size(); ++index) {
    offsets.push_back(pdf.size());
    pdf += QByteArray::number(static_cast<int>(index) + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(static_cast<int>(objects.size()) + 1) + "\n0000000000 65535 f \n";
  for (const qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(static_cast<int>(objects.size()) + 1) +
         " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace slowpdf

inline QByteArray crossingStrokesPdf(int strokes) {
  QRandomGenerator random(7);
  return slowpdf::document({"0.2 w\n" + slowpdf::randomLines(random, strokes, "\n") +
                            "S\nBT /F1 14 Tf 72 760 Td (giulia.conti@example.com) Tj ET\n"});
}

inline QByteArray separateStrokesPdf(int pages, int lines) {
  QRandomGenerator random(11);
  std::vector<QByteArray> contents;
  for (int page = 0; page < pages; ++page) {
    contents.push_back("0.3 w\n" + slowpdf::randomLines(random, lines, " S\n") + "BT /F1 14 Tf 72 760 Td (page" +
                       QByteArray::number(page) + "@example.com) Tj ET\n");
  }
  return slowpdf::document(contents);
}

}  // namespace velquin::testing
