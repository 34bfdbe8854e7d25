// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetFormulaCell.h"

#include <algorithm>

#include "library/office/Utf8Text.h"
#include "library/office/VisibleText.h"
#include "library/office/XmlNode.h"
#include "library/redaction/SpreadsheetRedaction.h"

namespace velquin::Spreadsheet {

namespace {

VisibleText literalsOf(const xmlNode* formula) { return formulaLiterals(textFromUtf8(xml::stringValue(formula))); }

// What the literals give when a formula joins them without a separator: each shown
// character once (a doubled quote shows one).
QString joinedLiterals(const VisibleText& literals) {
  QString joined;
  qsizetype last = -1;
  for (std::size_t i = 0; i < literals.shownAt.size(); ++i) {
    const qsizetype at = literals.shownAt[i];
    if (at < 0 || at == last) continue;
    joined.append(literals.visible[at]);
    last = at;
  }
  return joined;
}

// Every occurrence of each span's value (in `shown`) in `literals`, as sorted ranges
// that do not overlap; empty when some value stands in no literal.
std::optional<std::vector<VisibleText::Replacement>> occurrencesInLiterals(const VisibleText& literals,
                                                                           const QString& shown,
                                                                           const std::vector<Redactor::Span>& spans) {
  std::vector<VisibleText::Replacement> found;
  for (const Redactor::Span& span : spans) {
    const QString value = shown.mid(span.range.lowerBound, span.range.length());
    qsizetype at = literals.visible.indexOf(value);
    if (at < 0) return std::nullopt;
    for (; at >= 0; at = literals.visible.indexOf(value, at + value.size())) {
      found.push_back({{at, at + value.size()}, span.placeholder});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.range.lowerBound < b.range.lowerBound;
  });
  std::vector<VisibleText::Replacement> apart;
  for (auto& replacement : found) {
    if (apart.empty() || replacement.range.lowerBound >= apart.back().range.upperBound) {
      apart.push_back(std::move(replacement));
    }
  }
  return apart;
}

}  // namespace

bool readsFormulaLiterals(const xmlNode* cell) {
  const auto type = xml::attribute(cell, "t");
  return type != "s" && type != "inlineStr" && type != "e" && xml::firstChildElement(cell, "v") == nullptr &&
         xml::firstChildElement(cell, "f") != nullptr;
}

void replaceFormulaLiterals(xmlNode* cell, const std::vector<Redactor::Span>& spans) {
  xmlNode* formula = xml::firstChildElement(cell, "f");
  xml::setText(formula, literalsOf(formula).replaced(mergedReplacements(spans)).toStdString());
}

bool replaceInFormulaAndCachedValue(xmlNode* cell, const QString& shown, const std::vector<Redactor::Span>& spans) {
  xmlNode* formula = xml::firstChildElement(cell, "f");
  if (formula == nullptr || xml::attribute(formula, "t") == "shared") return false;
  const std::vector<Redactor::Span> merged = mergeSpans(spans);
  const VisibleText literals = literalsOf(formula);
  const auto occurrences = occurrencesInLiterals(literals, shown, merged);
  if (!occurrences) return false;
  const QString rewritten = literals.replaced(*occurrences);
  const QString joined = joinedLiterals(formulaLiterals(rewritten));
  for (const Redactor::Span& span : merged) {
    if (joined.contains(shown.mid(span.range.lowerBound, span.range.length()), Qt::CaseInsensitive)) return false;
  }

  xml::setText(formula, rewritten.toStdString());
  for (xmlNode* child : xml::childElements(cell)) {
    const auto name = xml::localName(child);
    if (name == "v" || name == "is") xml::detach(child);
  }
  xml::removeAttribute(cell, "t");
  xml::setAttribute(cell, "t", "str");
  xmlNode* value = xml::newElement(cell, "v");
  xml::setText(value, replaceSpans(merged, shown).toStdString());
  if (xmlNode* extension = xml::firstChildElement(cell, "extLst")) {
    xml::insertBefore(extension, value);
  } else {
    xml::appendChild(cell, value);
  }
  return true;
}

}  // namespace velquin::Spreadsheet
