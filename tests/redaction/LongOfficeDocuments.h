// SPDX-License-Identifier: GPL-3.0-or-later
// Long office documents written by the test itself, analysed as the analyser reads
// them, with every e-mail address found: a workbook of customer rows (name, e-mail,
// IBAN, amount, date as a serial number; inline strings, as streaming writers store
// them) and a docx of customer paragraphs. Their copies take seconds to write.
#pragma once

#include <QRegularExpression>
#include <QString>

#include <filesystem>
#include <string>

#include "library/detection/DetectionCategory.h"
#include "library/documents/AnalyzedDocument.h"
#include "library/office/SpreadsheetReading.h"
#include "library/office/WordDocument.h"
#include "tests/office/support/PackageFiles.h"
#include "tests/office/support/WorkbookParts.h"

namespace velquin::testing {

// The content type given to loadWordDocument and stored on the analysed docx.
inline const QString kDocxType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

inline std::string customerEmail(int customer) { return "customer" + std::to_string(customer) + "@example.org"; }

// The text goes into the XML without escaping; the callers here pass only letters, digits, spaces,
// '@' and '.'.
inline std::string inlineCell(const std::string& reference, const std::string& text) {
  return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A workbook of one sheet, "Customers": a header row, then `rows` customer rows.
inline void writeCustomerWorkbook(const std::filesystem::path& path, int rows) {
  // Built as one string and handed to workbookParts as the content of the Customers sheet.
  std::string sheetData;
  // About 320 bytes per row, reserved up front so that appending thousands of rows does not keep
  // reallocating.
  sheetData.reserve(static_cast<std::size_t>(rows) * 320);
  // Row 1 is the header; rows 2 to rows+1 hold customers 1 to rows, since customer is row - 1.
  for (int row = 1; row <= rows + 1; ++row) {
    const std::string r = std::to_string(row);
    const int customer = row - 1;
    sheetData += "<row r=\"" + r + "\">";
    if (row == 1) {
      sheetData += inlineCell("A1", "Name") + inlineCell("B1", "Email") + inlineCell("C1", "IBAN") +
                   inlineCell("D1", "Amount") + inlineCell("E1", "Date");
    } else {
      // The remainder keeps the number at most eight digits, and the padding below brings it to
      // exactly eight, so customer 42 adds "00000042" and every IBAN has the same length.
      const std::string serial = std::to_string(customer % 100000000);
      sheetData += inlineCell("A" + r, "Customer " + std::to_string(customer)) +
                   inlineCell("B" + r, customerEmail(customer)) +
                   inlineCell("C" + r, "IT60X05428111010000" + std::string(8 - serial.size(), '0') + serial) +
                   "<c r=\"D" + r + "\"><v>" + std::to_string(customer) + ".25</v></c>" + "<c r=\"E" + r +
                   "\" s=\"1\"><v>" + std::to_string(43831 + customer % 1000) + "</v></c>";
    }
    sheetData += "</row>";
  }
  // Each part is added to the archive by name, and the archive bytes are written to path.
  ZipWriter writer;
  for (const auto& [name, data] : testing_support::workbookParts({{"Customers", sheetData}})) {
    writer.add(name, testing_support::bytesOf(data));
  }
  const auto archive = writer.archiveData();
  testing_support::writeFile(path, std::string(archive.begin(), archive.end()));
}

// A docx of `paragraphs` paragraphs, each naming one customer and her address.
inline void writeCustomerDocx(const std::filesystem::path& path, int paragraphs) {
  // Each paragraph has three runs, with the address alone in the bold middle run;
  // xml:space="preserve" keeps the spaces on either side of it.
  std::string body;
  body.reserve(static_cast<std::size_t>(paragraphs) * 200);
  // Customers are numbered 1 to paragraphs.
  for (int customer = 1; customer <= paragraphs; ++customer) {
    body += "<w:p><w:r><w:t xml:space=\"preserve\">Customer " + std::to_string(customer) + " writes from </w:t></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:t>" + customerEmail(customer) + "</w:t></w:r>"
            "<w:r><w:t xml:space=\"preserve\"> about the invoice.</w:t></w:r></w:p>";
  }
  const std::string decl = testing_support::kXmlDecl;
  ZipWriter writer;
  // Defaults for .rels and .xml parts, plus an override that gives word/document.xml the main
  // document type.
  writer.add("[Content_Types].xml",
             testing_support::bytesOf(
                 decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"));
  // The package relationship that points to word/document.xml as the office document.
  writer.add("_rels/.rels", testing_support::bytesOf(testing_support::relationshipsXml(
                                {{"rId1", testing_support::kRelTypes + "officeDocument", "word/document.xml"}})));
  writer.add("word/document.xml",
             testing_support::bytesOf(decl + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                             "wordprocessingml/2006/main\"><w:body>" + body + "</w:body></w:document>"));
  const auto archive = writer.archiveData();
  testing_support::writeFile(path, std::string(archive.begin(), archive.end()));
}

// One page per text, every e-mail address of the texts a finding.
inline AnalyzedDocument documentWithEveryEmailFound(const std::filesystem::path& path, SupportedFileKind kind,
                                                   const QString& contentType, const std::vector<QString>& texts) {
  // Starts with no pages; each text below adds one.
  AnalyzedDocument document{path, kind, contentType, {}, 0};
  // Static, so the expression is compiled once for every call.
  static const QRegularExpression email(QStringLiteral("customer[0-9]+@example\\.org"));
  // One counter across all pages, so finding ids are unique in the document and run from 0.
  std::int64_t id = 0;
  for (const QString& text : texts) {
    AnalyzedPage page;
    // The page index is its position in pages: 0, 1, 2 and so on.
    page.index = static_cast<std::int64_t>(document.pages.size());
    page.source = kind == SupportedFileKind::spreadsheet ? TextSource::cells : TextSource::document;
    page.text = text;
    for (auto matches = email.globalMatch(text); matches.hasNext();) {
      const QRegularExpressionMatch match = matches.next();
      // QString offsets count UTF-16 units, which is what Utf16Range holds.
      const Utf16Range range{match.capturedStart(), match.capturedEnd()};
      page.findings.push_back(
          Finding{id++, page.index, {DetectionCategory::email, range, match.captured().toStdU16String()}, {}});
    }
    document.pages.push_back(std::move(page));
  }
  return document;
}

// One text per sheet as Spreadsheet::read returns it; the workbook written above has a single
// sheet, so front() is the Customers sheet.
inline AnalyzedDocument analyzedCustomerWorkbook(const std::filesystem::path& path) {
  std::vector<QString> texts;
  for (const auto& sheet : Spreadsheet::read(path)) texts.push_back(sheet.text);
  AnalyzedDocument document = documentWithEveryEmailFound(
      path, SupportedFileKind::spreadsheet,
      QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), texts);
  document.pages.front().label = QStringLiteral("Customers");
  return document;
}

// The whole docx text becomes a single page.
inline AnalyzedDocument analyzedCustomerDocx(const std::filesystem::path& path) {
  return documentWithEveryEmailFound(path, SupportedFileKind::word, kDocxType,
                                     {loadWordDocument(path, kDocxType).text()});
}

}  // namespace velquin::testing
