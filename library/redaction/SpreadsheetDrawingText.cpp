// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetDrawingText.h"

#include <string>
#include <vector>

#include "library/office/Utf8Text.h"
#include "library/office/WorkbookTexts.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"

namespace velquin::Spreadsheet {

namespace {

void collectRuns(xmlNode* node, std::vector<xmlNode*>& runs) {
  // A matched "t" element is not searched further, so "t" elements nested inside one are not added
  // as separate runs.
  for (xmlNode* child : xml::childElements(node)) {
    if (xml::localName(child) == "t") {
      runs.push_back(child);
    } else {
      collectRuns(child, runs);
    }
  }
}

bool joinParagraphs(xmlNode* node, const ValueScrub& values) {
  bool changed = false;
  for (xmlNode* child : xml::childElements(node)) {
    if (xml::localName(child) != "p") {
      changed = joinParagraphs(child, values) || changed;
      continue;
    }
    std::vector<xmlNode*> runs;
    collectRuns(child, runs);
    // A paragraph with one run or none has nothing to join.
    if (runs.size() < 2) continue;
    std::string joined;
    for (const xmlNode* run : runs) joined += xml::stringValue(run);
    // The joined UTF-8 text is decoded before replaceAll, which works on UTF-16 text.
    const std::u16string text = textFromUtf8(joined).toStdU16String();
    const std::u16string replaced = values.replaceAll(text);
    // A paragraph where no value was replaced keeps its runs untouched.
    if (replaced == text) continue;
    xml::setText(runs.front(), QString::fromStdU16String(replaced).toStdString());
    // The other runs stay in the paragraph, with their formatting, but show no text.
    for (std::size_t i = 1; i < runs.size(); ++i) xml::setText(runs[i], "");
    changed = true;
  }
  return changed;
}

}  // namespace

void joinRunsHolding(OfficePackage& package, const ValueScrub& values) {
  const std::vector<std::string> names = package.order;
  for (const std::string& name : names) {
    if (!showsDrawingText(name)) continue;
    const auto* bytes = package.part(name);
    if (bytes == nullptr) continue;
    // Whitespace is kept so that spaces inside run text survive reserialization.
    auto document = XmlDocument::parse(asText(*bytes), XmlParseMode::keepWhitespace);
    // A part is reserialized only when some paragraph in it changed; an unparsable part keeps its
    // bytes.
    if (!document || !joinParagraphs(document->root(), values)) continue;
    package.setPart(name, toBytes(document->serialize()));
  }
}

}  // namespace velquin::Spreadsheet
