// SPDX-License-Identifier: GPL-3.0-or-later
// Chosen values split over the runs of a DrawingML paragraph (a chart title, a
// shape's text), gathered so that the scrub can find and replace them.
//
// joinRunsHolding() looks at every paragraph of the parts WorkbookTexts.h reads as
// DrawingML; where the paragraph's runs, joined, hold a value (as
// ValueScrub::replaceAll finds it) that no single run holds whole, the joined text
// with the values replaced goes into the first run and the other runs are emptied:
// the paragraph keeps its runs and their formatting, the first one's text showing.
// A part that cannot be parsed is left as it is; the proof then judges it.
#pragma once

#include "library/office/OfficePackage.h"
#include "library/redaction/SpreadsheetScrub.h"

namespace velquin::Spreadsheet {

void joinRunsHolding(OfficePackage& package, const ValueScrub& values);

}  // namespace velquin::Spreadsheet
