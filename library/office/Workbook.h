// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook of an xlsx package: its worksheets in workbook order, its shared
// strings, and the sheets that are not pages but still use those strings.
//
// parse() follows the package's officeDocument relationship (falling back to
// "xl/workbook.xml"), takes every "sheet" of the first "sheets" element whose
// relationship is a worksheet, and streams the shared strings, whitespace kept (a
// missing shared-strings part gives no strings).
// It throws AnalysisError::unreadable when there is no readable workbook part or the
// shared strings cannot be read (cells would read empty), AnalysisError::tooLarge
// when the shared strings are past the stream budget of XmlBudget.h, and
// AnalysisError::noPages when no worksheet is left.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "library/office/OfficePackage.h"

namespace velquin {

struct Workbook {
  struct Sheet {
    QString name;      // the sheet element's "name", or "Sheet"
    std::string path;  // the worksheet's part name

    friend bool operator==(const Sheet&, const Sheet&) = default;
  };

  std::string part;  // the workbook part's name
  std::vector<Sheet> sheets;
  std::vector<QString> sharedStrings;
  // Set whenever the workbook relates to a shared-strings part, even a missing one.
  std::optional<std::string> sharedStringsPath;
  // Part names of the macro and dialog sheets the workbook relates to: never pages,
  // but their cells index the same shared strings.
  std::vector<std::string> nonPageSheetPaths;

  static Workbook parse(const OfficePackage& package);
};

}  // namespace velquin
