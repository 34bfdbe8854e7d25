// SPDX-License-Identifier: GPL-3.0-or-later
// The chosen values left in the XML parts of a workbook package, replaced through
// each part's structure so that no replacement can touch markup, formula syntax or
// a number.
//
// rewritePartsHolding() rewrites, as a stream (XmlStream.h), every UTF-8 XML part
// that ValueScrub::mayHold() does not clear or that mentions a name of `renames`
// (ASCII case ignored): a part up to kWholePartBytes is built
// whole, a larger one element by element below its root (the rows of "sheetData"
// one at a time). In a rewritten part:
// - element and attribute names, namespaces, the attributes that name markup
//   (isMarkupAttribute(), SpreadsheetScrub.h) and relationship targets inside the
//   package stay as they are;
// - a formula ("f", "formula", "formula1", "formula2", "definedName",
//   "calculatedColumnFormula", "totalsRowFormula", in any namespace) first has the
//   names and table columns of `renames` renamed (FormulaRewrite.h), then values
//   replaced inside its string literals only;
// - a cell's "v" (unless the cell is "str" or "inlineStr"), and any text or listed
//   attribute that is a number, is replaced only when it is a value as a whole;
// - every other text is replaced where the values stand in it (ValueScrub::replaceAll);
// - the attributes known to hold shown text are replaced like texts: captions, alt
//   texts, titles, tooltips and display texts of links, prompts and error messages of
//   data validations, descriptions, user names; the names of pivot fields, items and
//   caches, of shapes, connections, slicers, views, cell styles and theme schemes;
//   font names (a font named like a value falls back to another); the values of
//   pivot cache items, of filters and of external sheet names; the text of text
//   rules; the commands and sources of connections; the external targets of
//   relationships; the quoted literals of number formats. The "name" of a defined
//   name or a table and the source name of a pivot cache change only through
//   `renames`; a table column's name takes its new name from `renames`, and is kept
//   unique within its table all the same (" 2", " 3", ... appended);
// - in a part in `kept`, any other attribute is replaced like a text, except that a
//   number that is a value as a whole cannot take a placeholder and goes with its
//   attribute (a pivot cache's "minValue" or "maxValue", say: both may be left out);
//   elsewhere such an attribute stays, and the part leaves as said below;
// - a number of a pivot cache ("n") that is a value as a whole becomes a missing item
//   ("m") in its place, its "sharedItems" then marked as holding a blank;
// - comments and processing instructions inside the root leave (they show nothing).
// A part that is not UTF-8 is left for the caller to judge (the proof then names
// it). A part that cannot be read as a stream (not well-formed, past a limit such
// as libxml2's 10 MB per text node), or that still holds a value afterwards
// (ValueScrub::partHolds: in an attribute not listed above, say), is removed with
// its relationships and content type, and the note "parts that could not be
// rewritten removed" is returned; unless it is in `kept` (parts the workbook cannot
// do without), a relationships part or the content types: then a part that cannot
// be read throws AnalysisError (unreadable, tooLarge), its reason naming the part,
// and one that still holds a value stays for the proof to name. The stop
// (StopCheck.h) is asked before each part and as each part streams; a true answer
// ends the rewrite with WorkStopped.
#pragma once

#include <QString>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "library/office/OfficePackage.h"
#include "library/redaction/SpreadsheetNameRenames.h"
#include "library/redaction/SpreadsheetScrub.h"

namespace velquin::Spreadsheet {

// The local names of the elements whose text is a formula, listed above.
bool isFormulaElement(std::string_view name);

// Whether the text is a decimal number, optionally signed, with an exponent, and
// space around it.
bool isNumeral(const QString& text);

// A part this small builds into far fewer nodes than the element budget of
// XmlBudget.h allows.
inline constexpr std::size_t kWholePartBytes = std::size_t{1} << 20;

// Returns the notes of what was removed.
std::vector<std::string> rewritePartsHolding(OfficePackage& package, const ValueScrub& values, const Renames& renames,
                                             const OfficePackage::NameSet& kept, const StopCheck& stop = {});

}  // namespace velquin::Spreadsheet
