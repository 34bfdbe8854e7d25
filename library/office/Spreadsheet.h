// SPDX-License-Identifier: GPL-3.0-or-later
// Spreadsheet: the operations on xlsx workbooks in one place, for callers that use
// more than one of them: reading into text pages (SpreadsheetReading.h), the
// redacted copy (SpreadsheetRedaction.h) and its clean-ups (SpreadsheetCleanup.h).
#pragma once

#include "library/office/SpreadsheetCleanup.h"
#include "library/office/SpreadsheetReading.h"
#include "library/office/SpreadsheetRedaction.h"
