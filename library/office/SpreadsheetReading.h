// SPDX-License-Identifier: GPL-3.0-or-later
// An xlsx workbook as text pages: one page per worksheet, in workbook order, cells
// joined by "\t" within a row and rows by "\n", with the UTF-16 range of every cell;
// then what the sheet shows outside its cells, each after a "\n" (when anything
// stands before it) with its own range, in document order (shownTexts()): its
// headers and footers, the titles, messages and list literals of its data
// validations (also those of its extension list), its links' locations, display
// texts and tooltips, the literals of its conditional formats, its filter criteria,
// and the filter criteria, headers and footers of its custom views. The last page then
// also holds what the workbook shows outside every sheet (WorkbookTexts.h).
//
// A cell reads by its "t" attribute: "s" is a shared-string index (horizontal
// whitespace trimmed, an optional sign, ASCII digits, no overflow; anything else,
// "3.0" or a negative index included, reads as empty), "inlineStr" the plain text of
// its "is", "e" nothing, anything else its "v" as stored. A cell with a formula
// reads so as well, followed by its formula's string literals (FormulaLiterals.h;
// after a space when the value shows) whenever the value is empty or misses the text
// of one of them (of a group the formula joins, when longer than 3 characters): writers that store no value (or an empty one) and stale values
// would otherwise hide what recalculation shows. Cell references are
// not used: absent cells leave no gap. A header or footer ("oddHeader",
// "evenFooter", "firstHeader", ... of "headerFooter") reads as the text it shows,
// without its "&" codes.
//
// Worksheets and shared strings are read as streams (XmlStream.h): their size grows
// with the data while each row, cell or string is small, and nothing needs the tree.
// Only the workbook's XML parts are inflated.
//
// read() turns every failure into AnalysisError (tooLarge where a size limit stopped
// it, unreadable, or noPages when no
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
#include "library/office/ShownText.h"
#include "library/detection/StopCheck.h"
#include "library/office/VisibleText.h"

namespace velquin::Spreadsheet {

struct SheetText {
  QString name;
  QString text;
  // One per cell element in document order, then one per header or footer.
  std::vector<Utf16Range> cells;

  friend bool operator==(const SheetText&, const SheetText&) = default;
};

// With a stop, the package is loaded and each sheet read as OfficePackage and
// walkSheet ask it; a true answer throws WorkStopped.
std::vector<SheetText> read(const std::filesystem::path& path, const StopCheck& stop = {});

// Appends `texts` to the sheet's page, each after a "\n" (when anything stands
// before it) with its own range.
void appendShownTexts(SheetText& sheet, const std::vector<QString>& texts);

// The number of archive entries under "xl/media/" that are not folders; 0 when the
// file is unreadable or no ZIP archive.
std::int64_t imageCount(const std::filesystem::path& path);

// A shared-string index as a cell's "v" holds it, or nothing when it is not one.
std::optional<std::int64_t> sharedStringIndex(const QString& stored);

QString cellText(const xmlNode* cell, const std::vector<QString>& sharedStrings);

// A formula cell whose text includes its formula's literals: `value` as a cell
// without formula reads, then, from `literalsAt`, the literals' visible text.
struct FormulaCellText {
  QString value;
  VisibleText literals;
  qsizetype literalsAt = 0;

  QString text() const;
};

// How a cell with a formula reads when its literals are read; nothing when the cell
// has no formula or reads as its value alone.
std::optional<FormulaCellText> formulaCellText(const xmlNode* cell, const std::vector<QString>& sharedStrings);

// The texts an element below a worksheet's root shows outside the cells, in order:
// every header and footer of a "headerFooter"; for each "dataValidation" of
// "dataValidations" its prompt title, prompt, error title and error message, then
// the literals of its two formulas (those that show something); for each
// "hyperlink" of "hyperlinks" its location, display text and tooltip; for each
// "cfRule" of a "conditionalFormatting" its "text" and the literals of its formulas;
// every "val" of the "filter" and "customFilter" elements of an "autoFilter"; the
// data validations and conditional formats anywhere in an "extLst" (an extension's
// formula is read from its "xm:f"); the filter criteria, then the headers and
// footers, of every custom view of "customSheetViews". Nothing for other elements.
std::vector<ShownText> shownTexts(xmlNode* element);

// Walks a worksheet part: each "row" of its first "sheetData", and each
// "headerFooter", "dataValidations", "hyperlinks", "conditionalFormatting",
// "autoFilter", "extLst" and "customSheetViews" below the root, in
// document order, is handed over whole and may be edited; with an output, the part
// is written there as the walk leaves it. Throws AnalysisError (unreadable, tooLarge),
// or WorkStopped when `stop` answers true (asked as XmlStream asks it).
void walkSheet(std::string_view bytes, const std::function<void(xmlNode* row)>& onRow,
               const std::function<void(xmlNode* element)>& onShown, std::string* output = nullptr,
               const StopCheck& stop = {});

// The text of a worksheet part; `onCell`, when given, sees each cell element read, in
// the order of `cells`. Throws AnalysisError (unreadable, tooLarge), or WorkStopped
// as walkSheet.
SheetText sheetText(std::string_view bytes, const QString& name, const std::vector<QString>& sharedStrings,
                    const std::function<void(const xmlNode* cell)>& onCell = {}, const StopCheck& stop = {});

}  // namespace velquin::Spreadsheet
