// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetFormulaCell.h"

#include <algorithm>

#include "library/office/Utf8Text.h"
#include "library/office/FormulaLiterals.h"
#include "library/office/VisibleText.h"
#include "library/office/XmlNode.h"
#include "library/redaction/SpreadsheetRedaction.h"

namespace velquin::Spreadsheet {

namespace {

// formulaLiterals yields the formula's string literals as visible text, which can be mapped back
// into the formula.
VisibleText literalsOf(const xmlNode* formula) { return formulaLiterals(textFromUtf8(xml::stringValue(formula))); }

// Makes the cell store `text` as its formula's string result: one "v" after "f".
void storeStringResult(xmlNode* cell, const QString& text) {
  for (xmlNode* child : xml::childElements(cell)) {
    const auto name = xml::localName(child);
    // Any previous result goes, whether it was a cached value or an inline string.
    if (name == "v" || name == "is") xml::detach(child);
  }
  // The old type is removed before "str" is set, so the cell ends with exactly one type, a formula
  // string.
  xml::removeAttribute(cell, "t");
  xml::setAttribute(cell, "t", "str");
  xmlNode* value = xml::newElement(cell, "v");
  xml::setText(value, text.toStdString());
  // The new value is inserted before an existing extLst, which keeps extLst last among the cell's
  // children.
  if (xmlNode* extension = xml::firstChildElement(cell, "extLst")) {
    xml::insertBefore(extension, value);
  } else {
    xml::appendChild(cell, value);
  }
}

// Sorted replacements that do not overlap, the earlier kept.
std::vector<VisibleText::Replacement> apart(std::vector<VisibleText::Replacement> found) {
  // A stable sort keeps earlier-found replacements first among equal starts, so on overlap the one
  // found first wins.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.range.lowerBound < b.range.lowerBound;
  });
  std::vector<VisibleText::Replacement> kept;
  for (auto& replacement : found) {
    // For example, [2,5) then [4,8): the second overlaps and is dropped, while [5,9) would be kept
    // because it starts at 5.
    if (kept.empty() || replacement.range.lowerBound >= kept.back().range.upperBound) {
      kept.push_back(std::move(replacement));
    }
  }
  return kept;
}

void appendOccurrences(const QString& visible, const QString& value, const QString& placeholder,
                       std::vector<VisibleText::Replacement>& found) {
  if (value.isEmpty()) return;
  // Each search resumes after the previous match, so overlapping occurrences are not counted: "aa"
  // in "aaa" is found once, at 0.
  for (qsizetype at = visible.indexOf(value); at >= 0; at = visible.indexOf(value, at + value.size())) {
    found.push_back({{at, at + value.size()}, placeholder});
  }
}

// What the literals give when a formula joins them without a separator: each shown
// character once (a doubled quote shows one).
QString joinedLiterals(const VisibleText& literals) {
  QString joined;
  qsizetype last = -1;
  for (std::size_t i = 0; i < literals.shownAt.size(); ++i) {
    const qsizetype at = literals.shownAt[i];
    // A negative position means the character is not shown. A repeat of the last position is the
    // second quote of a doubled pair.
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
    // A single value found in no literal makes the whole result empty; the caller then rewrites
    // nothing.
    if (!literals.visible.contains(value)) return std::nullopt;
    appendOccurrences(literals.visible, value, span.placeholder, found);
  }
  return apart(std::move(found));
}

}  // namespace

void replaceInFormulaCellText(xmlNode* cell, const FormulaCellText& read, const std::vector<Redactor::Span>& spans) {
  std::vector<VisibleText::Replacement> inLiterals;
  std::vector<Redactor::Span> inValue;
  // Span positions count the cached value first and the literals from literalsAt on, and one span
  // may hit both. With literalsAt 10 and a 9-character value, [8,14) gives literals [0,4) and
  // value [8,9).
  for (const Redactor::Span& span : mergeSpans(spans)) {
    const std::int64_t literalsAt = read.literalsAt;
    if (span.range.upperBound > literalsAt) {
      inLiterals.push_back({{std::max(span.range.lowerBound, literalsAt) - literalsAt, span.range.upperBound - literalsAt},
                            span.placeholder});
    }
    if (span.range.lowerBound < read.value.size()) {
      const Redactor::Span part{{span.range.lowerBound, std::min<std::int64_t>(span.range.upperBound, read.value.size())},
                                span.placeholder};
      // Each value part is also replaced wherever it appears in the literals, not only at its own
      // position.
      appendOccurrences(read.literals.visible, read.value.mid(part.range.lowerBound, part.range.length()),
                        part.placeholder, inLiterals);
      inValue.push_back(part);
    }
  }
  xmlNode* formula = xml::firstChildElement(cell, "f");
  // Where replacements overlap, apart keeps the earlier one.
  xml::setText(formula, read.literals.replaced(apart(std::move(inLiterals))).toStdString());
  // The cached result is rewritten only when some span reached the value.
  if (!inValue.empty()) storeStringResult(cell, replaceSpans(inValue, read.value));
}

bool replaceInFormulaAndCachedValue(xmlNode* cell, const QString& shown, const std::vector<Redactor::Span>& spans) {
  xmlNode* formula = xml::firstChildElement(cell, "f");
  // Shared formulas are never rewritten here; false tells the caller that nothing was changed.
  if (formula == nullptr || xml::attribute(formula, "t") == "shared") return false;
  const std::vector<Redactor::Span> merged = mergeSpans(spans);
  const VisibleText literals = literalsOf(formula);
  const auto occurrences = occurrencesInLiterals(literals, shown, merged);
  if (!occurrences) return false;
  const QString rewritten = literals.replaced(*occurrences);
  // The rewritten formula is re-read and its literals joined. If any value could still appear
  // through concatenation (case ignored), the method gives up before touching the cell.
  const QString joined = joinedLiterals(formulaLiterals(rewritten));
  for (const Redactor::Span& span : merged) {
    if (joined.contains(shown.mid(span.range.lowerBound, span.range.length()), Qt::CaseInsensitive)) return false;
  }

  // The cell is changed only after every check has passed, so a false return always leaves it as
  // it was.
  xml::setText(formula, rewritten.toStdString());
  storeStringResult(cell, replaceSpans(merged, shown));
  return true;
}

}  // namespace velquin::Spreadsheet
