// SPDX-License-Identifier: GPL-3.0-or-later
// An xlsx workbook as text pages: one page per worksheet, in workbook order, cells
// joined by "\t" within a row and rows by "\n", with the UTF-16 range of every cell.
//
// A cell reads by its "t" attribute: "s" is a shared-string index (horizontal
// whitespace trimmed, an optional sign, ASCII digits, no overflow; anything else,
// "3.0" or a negative index included, reads as empty), "inlineStr" the plain text of
// its "is", "e" nothing, anything else its "v" as stored. Formulas are never read.
// Cell references are not used: absent cells leave no gap.
//
// read() turns every failure into AnalysisError (unreadable, or noPages when no
// worksheet exists). imageCount() never fails. Reading is deterministic: the same
// file always gives the same texts, which the redaction relies on.
#pragma once

#include <QString>

#include <libxml/tree.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "library/detection/Detection.h"

namespace velquin::Spreadsheet {

struct SheetText {
  QString name;
  QString text;
  std::vector<Utf16Range> cells;  // one per cell element, in document order

  friend bool operator==(const SheetText&, const SheetText&) = default;
};

std::vector<SheetText> read(const std::filesystem::path& path);

// The number of archive entries under "xl/media/" that are not folders; 0 when the
// file is unreadable or no ZIP archive.
std::int64_t imageCount(const std::filesystem::path& path);

// A shared-string index as a cell's "v" holds it, or nothing when it is not one.
std::optional<std::int64_t> sharedStringIndex(const QString& stored);

QString cellText(const xmlNode* cell, const std::vector<QString>& sharedStrings);

// The sheet's text and cell ranges, and the cell elements in the same order.
std::pair<SheetText, std::vector<xmlNode*>> sheetText(const xmlNode* root, const QString& name,
                                                      const std::vector<QString>& sharedStrings);

}  // namespace velquin::Spreadsheet
