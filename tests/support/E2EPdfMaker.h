// SPDX-License-Identifier: GPL-3.0-or-later
// Builds small PDF files with a real text layer for the analyzer, redactor and
// end-to-end tests: Helvetica text lines (WinAnsi, not embedded), optional
// rotation and crop box, an optional link annotation and outline, a document
// information dictionary with producer and dates, and optionally a page-tree kid
// that refers to a missing object. A page with a scan (an RGB JPEG) shows it over
// the whole page beneath its text lines, as a scanner's page does. The
// cross-reference table is exact, so the files pass `qpdf --check`.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace velquin::testing {

// Describes one page. The default width and height are A4 in points (210 mm × 72 / 25.4 =
// 595.2756). Every length here is in PDF points.
struct PdfPage {
  double width = 595.2756;
  double height = 841.8898;
  int rotate = 0;
  std::optional<std::array<double, 4>> cropBox;
  // Each line is drawn at x 50, with the first baseline 50 points below the top edge and each
  // following line lineHeight points lower. Nothing wraps a line or stops it at the bottom of the
  // page.
  std::vector<QString> lines;
  double fontSize = 10;
  double lineHeight = 12;
  // A non-empty scanJpeg becomes a DCTDecode image. scanPixelWidth and scanPixelHeight are written
  // as its /Width and /Height as given, and are not read from the JPEG.
  QByteArray scanJpeg;
  int scanPixelWidth = 0;
  int scanPixelHeight = 0;
};

struct PdfOptions {
  // Adds a link annotation to the first page only, plus an outline item that points at the first
  // page and a JavaScript open action in the catalog.
  bool linkAndOutline = false;
  // Puts a page-tree kid referring to an object number that no object has.
  bool missingKid = false;
};

// Formats with four decimals, then strips trailing zeros and a trailing dot. For example, 10 gives
// "10.0000", then "10.", then "10", and 12.5 gives "12.5". The contains('.') test stops the loop
// before it eats the zeros of a whole number.
inline std::string pdfNumber(double value) {
  QString text = QString::number(value, 'f', 4);
  while (text.contains('.') && (text.endsWith('0') || text.endsWith('.'))) text.chop(1);
  return text.toStdString();
}

// A PDF literal string of `text` in WinAnsi (Latin-1 for the characters used here).
inline std::string pdfString(const QString& text) {
  // Only the three characters PDF treats as special are escaped. Every other Latin-1 byte goes
  // into the string unchanged.
  std::string out = "(";
  for (char c : text.toLatin1().toStdString()) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

inline QByteArray makeTextPdf(const std::vector<PdfPage>& pages, PdfOptions options = {}) {
  std::vector<std::string> objects;  // object i+1
  // Object numbers start at 1, so the number of a new body is the vector's size right after the
  // push.
  auto add = [&](std::string body) {
    objects.push_back(std::move(body));
    return static_cast<int>(objects.size());
  };
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };

  // The catalog and the page tree are reserved first, as objects 1 and 2, with empty bodies. They
  // are filled in near the end, once the page and outline object numbers they list are known.
  const int catalog = add("");
  const int tree = add("");
  const int font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                       "/Encoding /WinAnsiEncoding >>");
  const int info = add("<< /Producer (Test PDF maker 1.0) /Creator (Tests) "
                       "/CreationDate (D:20240501140307Z) /ModDate (D:20240502140307Z) "
                       "/Title (Invoice) /Author (Mario Rossi) >>");
  std::vector<int> kids;
  for (const PdfPage& page : pages) {
    std::string content = "BT /F1 " + pdfNumber(page.fontSize) + " Tf\n";
    // For an A4 page at lineHeight 12, baselines fall at 791.8898, 779.8898, and so on.
    double y = page.height - 50;
    for (const QString& line : page.lines) {
      content += "1 0 0 1 50 " + pdfNumber(y) + " Tm " + pdfString(line) + " Tj\n";
      y -= page.lineHeight;
    }
    content += "ET\n";
    std::string resources = "/Font << /F1 " + ref(font) + " >>";
    // The image object is added before the page's content stream. The scan drawing is placed ahead
    // of the text so the text is painted over it. The cm operator scales the unit-square image to
    // the full page size.
    if (!page.scanJpeg.isEmpty()) {
      const int image = add("<< /Type /XObject /Subtype /Image /Width " + std::to_string(page.scanPixelWidth) +
                            " /Height " + std::to_string(page.scanPixelHeight) +
                            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                            std::to_string(page.scanJpeg.size()) + " >>\nstream\n" +
                            page.scanJpeg.toStdString() + "\nendstream");
      resources += " /XObject << /Scan " + ref(image) + " >>";
      content = "q " + pdfNumber(page.width) + " 0 0 " + pdfNumber(page.height) + " 0 0 cm /Scan Do Q\n" + content;
    }
    // /Length is the byte count of the content, which ends with "ET\n".
    const int stream = add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                           content + "endstream");
    std::string pageObject = "<< /Type /Page /Parent " + ref(tree) + " /MediaBox [0 0 " +
                             pdfNumber(page.width) + " " + pdfNumber(page.height) + "]";
    if (page.cropBox) {
      pageObject += " /CropBox [" + pdfNumber((*page.cropBox)[0]) + " " +
                    pdfNumber((*page.cropBox)[1]) + " " + pdfNumber((*page.cropBox)[2]) + " " +
                    pdfNumber((*page.cropBox)[3]) + "]";
    }
    if (page.rotate != 0) pageObject += " /Rotate " + std::to_string(page.rotate);
    pageObject += " /Resources << " + resources + " >> /Contents " + ref(stream);
    // kids is still empty only while the first page is being built.
    if (options.linkAndOutline && kids.empty()) {
      const int link = add("<< /Type /Annot /Subtype /Link /Rect [50 700 300 720] /Border [0 0 0] "
                           "/A << /S /URI /URI (https://example.invalid/IT60X0542811101000000123456) >> >>");
      pageObject += " /Annots [" + ref(link) + "]";
    }
    pageObject += " >>";
    // The page object is added after its image and stream objects, so kids holds the numbers of
    // the page objects themselves.
    kids.push_back(add(pageObject));
  }
  // Needs at least one page. The number is 50 past the current count, and at most two more objects
  // follow, so it names nothing. It goes in second place, so kids.front() remains the first real
  // page. /Count includes it: two pages give /Count 3.
  if (options.missingKid) kids.insert(kids.begin() + 1, static_cast<int>(objects.size()) + 50);

  std::string kidList;
  for (int kid : kids) kidList += (kidList.empty() ? "" : " ") + ref(kid);
  objects[tree - 1] = "<< /Type /Pages /Kids [" + kidList + "] /Count " +
                      std::to_string(kids.size()) + " >>";
  std::string catalogObject = "<< /Type /Catalog /Pages " + ref(tree);
  if (options.linkAndOutline) {
    // The outline root is reserved first so the item can name it as /Parent. The root then lists
    // that item as both /First and /Last.
    const int outlines = add("");
    const int item = add("<< /Title (IBAN IT60X0542811101000000123456) /Parent " + ref(outlines) +
                         " /Dest [" + ref(kids.front()) + " /Fit] >>");
    objects[outlines - 1] = "<< /Type /Outlines /First " + ref(item) + " /Last " + ref(item) +
                            " /Count 1 >>";
    // The parentheses inside the JavaScript are escaped so the PDF literal string stays balanced.
    catalogObject += " /Outlines " + ref(outlines) +
                     " /OpenAction << /S /JavaScript /JS (app.alert\\(1\\)) >>";
  }
  objects[catalog - 1] = catalogObject + " >>";

  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  // Each offset is the byte position of that object's "N 0 obj" line, which the cross-reference
  // table needs.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // The subsection starts at object 0, the head of the free list with generation 65535, so it has
  // one entry more than there are objects.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    std::string number = std::to_string(offset);
    // Every entry is exactly 20 bytes: a 10-digit offset, for example 15 written as 0000000015,
    // then a space, a 5-digit generation, a space, "n" and a space-newline.
    out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  // startxref holds the byte offset of the "xref" keyword. The info dictionary is reachable only
  // through this trailer.
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root " + ref(catalog) +
         " /Info " + ref(info) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return QByteArray::fromStdString(out);
}

}  // namespace velquin::testing
