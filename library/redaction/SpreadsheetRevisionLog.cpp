// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetRevisionLog.h"

namespace velquin::Spreadsheet {

std::optional<std::string> removeRevisionLog(OfficePackage& package) {
  constexpr std::string_view kFolder = "xl/revisions/";
  OfficePackage::NameSet log;
  for (const std::string& name : package.order) {
    // Only names longer than the folder itself whose start matches it as a part name belong to the
    // log.
    if (name.size() > kFolder.size() && samePartName(std::string_view(name).substr(0, kFolder.size()), kFolder)) {
      log.insert(name);
    }
  }
  if (log.empty()) return std::nullopt;
  package.removeParts(log);
  return "revision history removed";
}

}  // namespace velquin::Spreadsheet
