// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/LinkSpellings.h"

#include <QString>

#include <algorithm>

#include "library/detection/DetectionCategory.h"
#include "library/office/Utf8Text.h"
#include "library/office/VisibleText.h"
#include "library/office/XmlDocument.h"
#include "library/office/XmlNode.h"

namespace velquin {

namespace {

constexpr qsizetype kShortestLinkValue = 4;

struct LinkValue {
  QString letters;  // the value without white space
  QString placeholder;
};

// The text without white space and "+" (a space in a query string), with the
// position each kept character had.
QString withoutSpaces(const QString& text, std::vector<qsizetype>* positions = nullptr) {
  QString kept;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isSpace() || text[i] == u'+') continue;
    kept.append(text[i]);
    if (positions != nullptr) positions->push_back(i);
  }
  return kept;
}

std::vector<LinkValue> linkValues(const std::vector<Finding>& chosen) {
  std::vector<LinkValue> values;
  for (const Finding& finding : chosen) {
    QString letters = withoutSpaces(QString::fromStdU16String(finding.value()));
    if (letters.size() < kShortestLinkValue) continue;
    const std::string_view code = placeholder(finding.category());
    values.push_back({std::move(letters), QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()))});
  }
  // Longer values first, so a value holding another is replaced whole.
  std::stable_sort(values.begin(), values.end(),
                   [](const LinkValue& a, const LinkValue& b) { return a.letters.size() > b.letters.size(); });
  return values;
}

// The target with every value replaced; nothing when none stands in it.
std::optional<QString> replacedTarget(const QString& target, const std::vector<LinkValue>& values) {
  const VisibleText link = linkText(target);
  std::vector<qsizetype> positions;
  const QString letters = withoutSpaces(link.visible, &positions);
  std::vector<bool> taken(static_cast<std::size_t>(letters.size()), false);
  std::vector<VisibleText::Replacement> replacements;
  for (const LinkValue& value : values) {
    for (qsizetype at = letters.indexOf(value.letters, 0, Qt::CaseInsensitive); at >= 0;
         at = letters.indexOf(value.letters, at + 1, Qt::CaseInsensitive)) {
      const qsizetype end = at + value.letters.size();
      if (std::any_of(taken.begin() + at, taken.begin() + end, [](bool t) { return t; })) continue;
      std::fill(taken.begin() + at, taken.begin() + end, true);
      replacements.push_back({{positions[static_cast<std::size_t>(at)],
                               positions[static_cast<std::size_t>(end - 1)] + 1},
                              value.placeholder});
    }
  }
  if (replacements.empty()) return std::nullopt;
  std::sort(replacements.begin(), replacements.end(),
            [](const auto& a, const auto& b) { return a.range.lowerBound < b.range.lowerBound; });
  return link.replaced(replacements);
}

}  // namespace

void replaceInLinkTargets(OfficePackage& package, const std::vector<Finding>& chosen) {
  const std::vector<LinkValue> values = linkValues(chosen);
  if (values.empty()) return;
  for (const std::string& name : package.order) {
    if (!name.ends_with(".rels")) continue;
    const auto* bytes = package.part(name);
    if (bytes == nullptr) continue;
    auto document = XmlDocument::parse(asText(*bytes), XmlParseMode::keepWhitespace);
    if (!document) continue;
    bool changed = false;
    for (xmlNode* relationship : xml::childElements(document->root(), "Relationship")) {
      if (xml::attribute(relationship, "TargetMode") != "External") continue;
      const auto target = xml::attribute(relationship, "Target");
      if (!target) continue;
      if (const auto replaced = replacedTarget(textFromUtf8(*target), values)) {
        xml::setAttribute(relationship, "Target", replaced->toStdString());
        changed = true;
      }
    }
    if (changed) package.setPart(name, toBytes(document->serialize()));
  }
}

}  // namespace velquin
