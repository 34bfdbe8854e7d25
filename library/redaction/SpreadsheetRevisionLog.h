// SPDX-License-Identifier: GPL-3.0-or-later
// The revision log of a shared workbook: every part under "xl/revisions/" (the
// revision headers, each revision's old and new cell values, the names of the
// users who made them). Nothing of it shows in the sheets, and a copy made to be
// shared has no use for the history of the original.
//
// removeRevisionLog() removes those parts with their relationships and content
// types (OfficePackage::removeParts) and returns the user's note "revision history
// removed", or nothing when the workbook has no revision log.
#pragma once

#include <optional>
#include <string>

#include "library/office/OfficePackage.h"

namespace velquin::Spreadsheet {

std::optional<std::string> removeRevisionLog(OfficePackage& package);

}  // namespace velquin::Spreadsheet
