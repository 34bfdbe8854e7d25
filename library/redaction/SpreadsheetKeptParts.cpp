// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetKeptParts.h"

#include <string>
#include <vector>

namespace velquin::Spreadsheet {

OfficePackage::NameSet partsNeeded(const OfficePackage& package, const Workbook& workbook) {
  OfficePackage::NameSet parts{workbook.part};
  for (const Workbook::Sheet& sheet : workbook.sheets) parts.insert(sheet.path);
  parts.insert(workbook.nonPageSheetPaths.begin(), workbook.nonPageSheetPaths.end());
  if (workbook.sharedStringsPath) parts.insert(*workbook.sharedStringsPath);
  for (const auto& relationship : package.relationships(workbook.part)) {
    if (relationship.external) continue;
    // The relationship type is matched by its ending, so any type namespace naming styles or sheet
    // metadata counts; the target is resolved against the workbook part because a relationship
    // target is relative to its source.
    if (relationship.type.ends_with("/styles") || relationship.type.ends_with("/sheetMetadata")) {
      parts.insert(OfficePackage::resolveTarget(relationship.target, workbook.part));
    }
  }
  // Rich data parts are taken by path prefix from the package order, not by following
  // relationships.
  for (const std::string& name : package.order) {
    if (name.starts_with("xl/richData/")) parts.insert(name);
  }
  return parts;
}

OfficePackage::NameSet partsReferenced(const OfficePackage& package, OfficePackage::NameSet parts) {
  // Every starting part is pending, so the relationships of each part in `parts` are read.
  std::vector<std::string> pending(parts.begin(), parts.end());
  while (!pending.empty()) {
    const std::string source = pending.back();
    pending.pop_back();
    for (const auto& relationship : package.relationships(source)) {
      if (relationship.external) continue;
      std::string target = OfficePackage::resolveTarget(relationship.target, source);
      // A target is queued only when its insert is new, so each part's relationships are read once
      // and a cycle of relationships still ends.
      if (parts.insert(target).second) pending.push_back(std::move(target));
    }
  }
  return parts;
}

}  // namespace velquin::Spreadsheet
