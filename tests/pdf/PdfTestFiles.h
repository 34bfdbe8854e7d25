// SPDX-License-Identifier: GPL-3.0-or-later
// Builds small PDF files for the PDF tests: pages with Helvetica text, optional
// rotation, crop box and missing page objects, with a correct cross-reference table.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace velquin::testing {

struct PdfPage {
  QByteArray content;           // the page's content stream (Helvetica is /F1)
  QByteArray extraEntries = {};  // added to the page dictionary, e.g. "/Rotate 90"
  QByteArray mediaBox = "[0 0 612 792]";
};

// `missingKids` adds that many page references to objects that do not exist.
inline QByteArray makePdf(const std::vector<PdfPage>& pages, int missingKids = 0) {
  std::vector<QByteArray> objects;
  QByteArray kids;
  const int firstPage = 4;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    kids += QByteArray::number(firstPage + 2 * static_cast<int>(index)) + " 0 R ";
  }
  for (int missing = 0; missing < missingKids; ++missing) kids += QByteArray::number(900 + missing) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                    QByteArray::number(static_cast<int>(pages.size()) + missingKids) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (std::size_t index = 0; index < pages.size(); ++index) {
    const int contentObject = firstPage + 2 * static_cast<int>(index) + 1;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + pages[index].mediaBox +
                      " /Resources << /Font << /F1 3 0 R >> >> /Contents " + QByteArray::number(contentObject) +
                      " 0 R " + pages[index].extraEntries + " >>");
    objects.push_back("<< /Length " + QByteArray::number(pages[index].content.size()) + " >>\nstream\n" +
                      pages[index].content + "\nendstream");
  }
  QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<qsizetype> offsets;
  for (std::size_t index = 0; index < objects.size(); ++index) {
    offsets.push_back(pdf.size());
    pdf += QByteArray::number(static_cast<int>(index) + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(static_cast<int>(objects.size()) + 1) + "\n0000000000 65535 f \n";
  for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(static_cast<int>(objects.size()) + 1) +
         " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// A content stream that shows each line at (x, y), y decreasing by 20 points.
inline QByteArray textContent(const std::vector<QByteArray>& lines, int x = 20, int y = 760, int size = 12) {
  QByteArray content = "BT /F1 " + QByteArray::number(size) + " Tf " + QByteArray::number(x) + " " +
                       QByteArray::number(y) + " Td ";
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (index > 0) content += "0 -20 Td ";
    content += "(" + lines[index] + ") Tj ";
  }
  return content + "ET";
}

}  // namespace velquin::testing
