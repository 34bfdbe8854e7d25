// SPDX-License-Identifier: GPL-3.0-or-later
// An xlsx workbook as text pages: one page per worksheet, in workbook order, cells
// joined by "\t" within a row and rows by "\n", with the UTF-16 range of every cell;
// then the sheet's headers and footers, in document order, each after a "\n" (when
// anything stands before it) with its own range.
//
// A cell reads by its "t" attribute: "s" is a shared-string index (horizontal
// whitespace trimmed, an optional sign, ASCII digits, no overflow; anything else,
// "3.0" or a negative index included, reads as empty), "inlineStr" the plain text of
// its "is", "e" nothing, anything else its "v" as stored; a cell with a formula and
// no "v" reads as the formula's string literals (VisibleText.h). Cell references are
// not used: absent cells leave no gap. A header or footer ("oddHeader",
// "evenFooter", "firstHeader", ... of "headerFooter") reads as the text it shows,
// without its "&" codes.
//
// Worksheets and shared strings are read as streams (XmlStream.h): their size grows
// with the data while each row, cell or string is small, and nothing needs the tree.
// Only the workbook's XML parts are inflated.
//
// read() turns every failure into AnalysisError (unreadable, or noPages when no
// worksheet exists). imageCount() never fails. Reading is deterministic: the same
// file always gives the same texts, which the redaction relies on.
#pragma once

#include <QString>

#include <libxml/tree.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin::Spreadsheet {

struct SheetText {
  QString name;
  QString text;
  // One per cell element in document order, then one per header or footer.
  std::vector<Utf16Range> cells;

  friend bool operator==(const SheetText&, const SheetText&) = default;
};

std::vector<SheetText> read(const std::filesystem::path& path);

// The number of archive entries under "xl/media/" that are not folders; 0 when the
// file is unreadable or no ZIP archive.
std::int64_t imageCount(const std::filesystem::path& path);

// A shared-string index as a cell's "v" holds it, or nothing when it is not one.
std::optional<std::int64_t> sharedStringIndex(const QString& stored);

QString cellText(const xmlNode* cell, const std::vector<QString>& sharedStrings);

// The header and footer elements of a "headerFooter" element, in document order.
std::vector<xmlNode*> headersAndFooters(const xmlNode* headerFooter);

// The raw text of a header or footer element, "&" codes included.
QString headerFooterSource(const xmlNode* element);

// Walks a worksheet part: each "row" of its first "sheetData" and each "headerFooter",
// in document order, is handed over whole and may be edited; with an output, the part
// is written there as the walk leaves it. Throws AnalysisError::unreadable.
void walkSheet(std::string_view bytes, const std::function<void(xmlNode* row)>& onRow,
               const std::function<void(xmlNode* headerFooter)>& onHeaderFooter, std::string* output = nullptr);

// The text of a worksheet part; `onCell`, when given, sees each cell element read, in
// the order of `cells`. Throws AnalysisError::unreadable.
SheetText sheetText(std::string_view bytes, const QString& name, const std::vector<QString>& sharedStrings,
                    const std::function<void(const xmlNode* cell)>& onCell = {});

}  // namespace velquin::Spreadsheet
