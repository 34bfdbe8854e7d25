// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/Workbook.h"

#include <algorithm>

#include "library/documents/AnalysisError.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"
#include "library/office/XmlStream.h"
#include "library/office/Utf8Text.h"

namespace velquin {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && samePartName(text.substr(text.size() - suffix.size()), suffix);
}

std::string workbookPart(const OfficePackage& package) {
  // The first root relationship whose type ends in "/officeDocument" names the workbook part.
  for (const auto& relationship : package.relationships("")) {
    if (endsWith(relationship.type, "/officeDocument")) return OfficePackage::resolveTarget(relationship.target, "");
  }
  if (package.part("xl/workbook.xml") != nullptr) return "xl/workbook.xml";
  throw AnalysisError::unreadable();
}

std::vector<QString> readSharedStrings(const OfficePackage& package, const std::string& path) {
  std::vector<QString> strings;
  const auto* bytes = package.part(path);
  if (bytes == nullptr) return strings;
  // Only "si" elements directly under the root become strings, one for each in order, so a cell's
  // shared-string index is its position here.
  XmlStream::walk(
      asText(*bytes), [](int depth, std::string_view name) { return depth == 1 && name == "si"; },
      [&](xmlNode* item) {
        std::string text;
        OfficePackage::richText(item, text);
        strings.push_back(textFromUtf8(text));
        return true;
      });
  return strings;
}

}  // namespace

Workbook Workbook::parse(const OfficePackage& package) {
  const std::string part = workbookPart(package);
  const auto* bytes = package.part(part);
  if (bytes == nullptr) throw AnalysisError::unreadable();
  auto document = XmlDocument::parse(asText(*bytes), XmlParseMode::dropBlankText);
  if (!document) throw AnalysisError::unreadable();

  Workbook workbook;
  workbook.part = part;
  const auto relationships = package.relationships(part);
  if (const xmlNode* sheets = xml::firstChildElement(document->root(), "sheets")) {
    for (const xmlNode* element : xml::childElements(sheets, "sheet")) {
      const auto id = xml::relationshipAttribute(element);
      // A sheet without a relationship id, or whose relationship is missing or is not a worksheet,
      // is skipped and is not a page.
      if (!id) continue;
      auto related = std::find_if(relationships.begin(), relationships.end(),
                                  [&](const OfficePackage::Relationship& r) { return r.id == *id; });
      if (related == relationships.end() || !endsWith(related->type, "/worksheet")) continue;
      const auto name = xml::attribute(element, "name");
      // A sheet without a "name" attribute is called "Sheet", so several may share that name.
      workbook.sheets.push_back({name ? textFromUtf8(*name) : QStringLiteral("Sheet"),
                                 OfficePackage::resolveTarget(related->target, part)});
    }
  }
  // Thrown after the scan, so a workbook whose sheets all fail the checks has no pages.
  if (workbook.sheets.empty()) throw AnalysisError::noPages();

  for (const auto& relationship : relationships) {
    // Both tests are suffix tests through samePartName; "macrosheet" has no leading "/", so any
    // type ending in that word matches.
    if (endsWithIgnoringCase(relationship.type, "macrosheet") ||
        endsWithIgnoringCase(relationship.type, "/dialogsheet")) {
      workbook.nonPageSheetPaths.push_back(OfficePackage::resolveTarget(relationship.target, part));
    }
  }
  for (const auto& relationship : relationships) {
    // Only the first shared-strings relationship is used; its path is stored before reading, so it
    // stays set even when the part is missing and no strings are read.
    if (!endsWith(relationship.type, "/sharedStrings")) continue;
    workbook.sharedStringsPath = OfficePackage::resolveTarget(relationship.target, part);
    workbook.sharedStrings = readSharedStrings(package, *workbook.sharedStringsPath);
    break;
  }
  return workbook;
}

}  // namespace velquin
