// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/LinkSpellings.h"

#include "library/detection/DetectionCategory.h"
#include "library/office/Utf8Text.h"
#include "library/office/ValueSpellings.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"

namespace velquin {

void replaceInLinkTargets(OfficePackage& package, const std::vector<Finding>& chosen) {
  // values and placeholders are filled in step, so entry i of one belongs to entry i of the other;
  // ValueSpellings pairs them by position.
  std::vector<std::u16string> values;
  std::vector<std::u16string> placeholders;
  for (const Finding& finding : chosen) {
    const std::string_view code = placeholder(finding.category());
    values.push_back(finding.value());
    // The placeholder's bytes are widened one char at a time into UTF-16 code units.
    placeholders.emplace_back(code.begin(), code.end());
  }
  const ValueSpellings spellings(values, placeholders);
  // With nothing to replace, no relationships part is parsed or rewritten.
  if (spellings.empty()) return;
  for (const std::string& name : package.order) {
    if (!name.ends_with(".rels")) continue;
    const auto* bytes = package.part(name);
    if (bytes == nullptr) continue;
    // Whitespace is kept so that a rewritten part differs from the stored one only in the replaced
    // targets.
    auto document = XmlDocument::parse(asText(*bytes), XmlParseMode::keepWhitespace);
    if (!document) continue;
    bool changed = false;
    for (xmlNode* relationship : xml::childElements(document->root(), "Relationship")) {
      // Internal targets name parts inside the package; only links that leave it can carry a
      // chosen value.
      if (xml::attribute(relationship, "TargetMode") != "External") continue;
      const auto target = xml::attribute(relationship, "Target");
      if (!target) continue;
      if (const auto replaced = spellings.replaced(textFromUtf8(*target), true)) {
        xml::setAttribute(relationship, "Target", replaced->toStdString());
        changed = true;
      }
    }
    // Parts where nothing was replaced keep their stored bytes untouched.
    if (changed) package.setPart(name, toBytes(document->serialize()));
  }
}

}  // namespace velquin
