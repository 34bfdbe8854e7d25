// SPDX-License-Identifier: GPL-3.0-or-later
// What a workbook shows outside its sheets' cells, headers and footers, read as text
// so that the review shows it, and replaced where it stands so that the copy loses
// it.
//
// read() gives, in this order: the name of each sheet in workbook order; the string literals of each defined name
// (FormulaLiterals.h) in workbook order; then, for each part in package order, the
// texts of drawings, charts and diagrams ("xl/drawings/", "xl/charts/",
// "xl/diagrams/": each DrawingML paragraph's runs joined, and the cached strings of
// chart series names, categories and labels, also as chartEx stores them: string
// points and series names in the element itself), of pivot cache definitions
// ("xl/pivotCache/pivotCacheDefinition*": each field name and shared string item),
// the captions of slicers and timelines and of their caches ("xl/slicers/",
// "xl/slicerCaches/", "xl/timelines/", "xl/timelineCaches/": every "caption"
// attribute), every value of rich-value data ("xl/richData/": the "v" elements of
// rich values, arrays and property bags, which linked data types show as cards) and
// the cached cell values and sheet names of external links ("xl/externalLinks/":
// what a formula referring to another workbook shows until it is updated), the
// names and alternative texts of pictures and shapes ("name", "title" and "descr" of
// "cNvPr") and the tooltips of their links, the shared items of pivot cache records
// ("xl/pivotCache/pivotCacheRecords*"), the names, descriptions, commands, sources
// and parameters of data connections ("xl/connections.xml"), the names of named
// sheet views ("xl/namedSheetViews/"), the filter criteria of tables ("xl/tables/"),
// and every external target of a relationships part (links, paths of linked
// workbooks, linked pictures), read percent-decoded (linkText(), VisibleText.h).
// Custom XML items are not read: no copy keeps them. All of these are
// replaced where they stand: captions and values carry no reference the package
// needs, so the copy keeps its slicers, timelines, rich values and links whole.
// Texts that show nothing are left out. A part that is not well-formed throws
// AnalysisError::unreadable, one past a size limit AnalysisError::tooLarge: a part
// that shows text is never passed over unread.
//
// replace() replaces ranges of the texts by index and writes the parts it changed
// back into the package: a literal inside its formula, which stays valid; a
// paragraph whose runs share a replaced range as one text in its first run, the
// other runs emptied. A sheet name is not replaced there (a placeholder is no valid
// sheet name): it is returned, for the sheet to be renamed with every reference to
// it (SpreadsheetSheetNames.h).
#pragma once

#include <QString>

#include <libxml/tree.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/office/OfficePackage.h"
#include "library/office/ShownText.h"
#include "library/office/VisibleText.h"
#include "library/office/Workbook.h"
#include "library/office/XmlDocument.h"

namespace velquin {

class WorkbookTexts {
 public:
  enum class PartKind {
    drawing,
    pivotCache,
    captions,
    richValues,
    externalCache,
    connections,
    namedSheetViews,
    tables,
    relationships
  };

  static WorkbookTexts read(const OfficePackage& package, const Workbook& workbook);

  std::vector<QString> visible() const;

  std::set<QString> replace(OfficePackage& package,
                            const std::map<std::size_t, std::vector<VisibleText::Replacement>>& replacements) const;

 private:
  struct Text {
    std::size_t part;  // index into parts_
    ShownText shown;
  };
  std::vector<std::pair<std::string, XmlDocument>> parts_;
  std::vector<Text> texts_;
  std::size_t sheetNames_ = 0;  // texts_ begins with the sheet names

  static std::optional<PartKind> kindOf(std::string_view name);
  void readPart(const OfficePackage& package, const std::string& name, PartKind kind);
};

// Whether the part is one whose texts WorkbookTexts reads as DrawingML.
bool showsDrawingText(std::string_view partName);

}  // namespace velquin
