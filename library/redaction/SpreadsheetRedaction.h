// SPDX-License-Identifier: GPL-3.0-or-later
// The redacted copy of an xlsx workbook.
//
// redact() reopens the analysed workbook, checks that every sheet still reads exactly
// as its page did, replaces each chosen finding with its category's placeholder
// where the page shows it: inside its cell (a touched cell keeps its formula as
// SpreadsheetFormulaCell.h says, or else becomes an inline-string cell without
// formula; a value inside a sheet reference written as text renames that sheet
// instead, SpreadsheetReferenceLiterals.h, and so does one in the sheet name a link's
// location starts with), header, footer, data validation, link,
// conditional format or filter, or in what the workbook shows outside its sheets
// (WorkbookTexts.h); renames the table columns whose header cells changed, with
// every structured reference to them (SpreadsheetTableColumns.h); drops the shared
// formulas of a touched cell that lost its own, empties the shared strings no
// untouched cell (of a worksheet, macro sheet or dialog sheet) uses, replaces the
// chosen values in every spelling of every link target (LinkSpellings.h), removes
// comments, custom properties, calculation chain, thumbnail, embedded objects, the
// revision log of a shared workbook (SpreadsheetRevisionLog.h) and the parts the
// proof cannot see into (SpreadsheetCleanup.h; those removed by name are never
// inflated), blanks every picture, renames the sheets whose names hold a chosen
// value (SpreadsheetSheetNames.h), gathers values split over drawing runs
// (SpreadsheetDrawingText.h), renames the defined names and tables whose names hold
// a chosen value (SpreadsheetNameRenames.h), replaces the values left in every other
// part through its structure (SpreadsheetPartRewrite.h), proves none is left outside
// markup, checks the package's consistency, and only then writes the copy
// atomically. Worksheets and shared strings are read and rewritten as streams.
// It returns the number of pictures replaced and the notes of what was removed.
//
// The stop (StopCheck.h) is asked between the steps, before each part read, searched
// or written, and every kStopInterval nodes of a part read as a stream, so however
// many rows a worksheet holds, a stop ends the redaction within a fraction of a
// second; a true answer ends it with WorkStopped before the copy is written.
//
// Errors: ZipError or std::filesystem::filesystem_error from reading the workbook;
// AnalysisError tooLarge past a size limit, or when the copy would pass the limits
// of a ZIP archive without ZIP64 (its reason says which); AnalysisError (unreadable
// or noPages) for a workbook that no longer matches its analysis, its reason naming
// the sheet; FileError::copyRefused for a copy that cannot be made as it must be (a
// value left where the copy cannot change it, a part it needs that cannot be
// rewritten, an inconsistent result), its reason naming the part or the problem;
// FileError when the copy cannot be written; WorkStopped when stopped. After any error the output path holds no file.
#pragma once

#include <QString>

#include <libxml/tree.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "library/documents/AnalyzedDocument.h"
#include "library/documents/Finding.h"
#include "library/detection/StopCheck.h"
#include "library/office/VisibleText.h"
#include "library/redaction/TextRedaction.h"

namespace velquin::Spreadsheet {

struct WorkbookCopy {
  std::int64_t pictures = 0;
  std::vector<std::string> removed;
};

WorkbookCopy redact(const AnalyzedDocument& document, const std::vector<Finding>& findings,
                    const std::filesystem::path& output, const StopCheck& stop = {});

// Sorts the spans by start (stable) and merges overlapping ones into the earlier span
// (spans that only touch stay apart).
std::vector<Redactor::Span> mergeSpans(std::vector<Redactor::Span> spans);

// The merged spans as replacements of a coded text.
std::vector<VisibleText::Replacement> mergedReplacements(std::vector<Redactor::Span> spans);

// The merged spans replaced from the last to the first.
QString replaceSpans(std::vector<Redactor::Span> spans, const QString& text);

// Makes `cell` an inline-string cell holding `text`: its "f", "v" and "is" go, "t"
// becomes "inlineStr", and a new "is" with one space-preserving "t" is placed before
// the first "extLst" (or last). Other attributes stay.
void writeInlineString(xmlNode* cell, const QString& text);

}  // namespace velquin::Spreadsheet
