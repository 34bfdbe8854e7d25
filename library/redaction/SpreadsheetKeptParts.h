// SPDX-License-Identifier: GPL-3.0-or-later
// The parts a workbook copy cannot do without, so that no clean-up removes them.
//
// partsNeeded(): the workbook part, its sheets (worksheets, macro and dialog sheets),
// its shared strings, and the parts its cells refer to: the styles and cell metadata
// the workbook part relates to, and every part under "xl/richData/" (values such as
// pictures in cells).
// partsReferenced(): `parts` with every part their relationships (not external ones)
// lead to, directly or through other parts: removing one of those would leave a
// reference in a part the copy keeps. Neither throws: an unreadable relationships
// part leads nowhere.
#pragma once

#include "library/office/OfficePackage.h"
#include "library/office/Workbook.h"

namespace velquin::Spreadsheet {

OfficePackage::NameSet partsNeeded(const OfficePackage& package, const Workbook& workbook);

OfficePackage::NameSet partsReferenced(const OfficePackage& package, OfficePackage::NameSet parts);

}  // namespace velquin::Spreadsheet
