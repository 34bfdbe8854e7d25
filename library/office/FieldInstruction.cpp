// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/FieldInstruction.h"

namespace velquin {

namespace {

// Returns the text between the first quote at or after `from` and the next quote. For 'x "a b" y'
// that is "a b"; it is empty when either quote is missing.
QString quotedAfter(const QString& text, qsizetype from) {
  const qsizetype open = text.indexOf(u'"', from);
  if (open < 0) return {};
  const qsizetype close = text.indexOf(u'"', open + 1);
  if (close < 0) return {};
  return text.mid(open + 1, close - open - 1);
}

}  // namespace

// The keyword is matched ignoring case. A \l switch before the first quote makes the target an
// anchor: HYPERLINK \l "top" gives "#top". HYPERLINK "page.html" \l "top" gives "page.html",
// because the first quoted string comes first.
QString hyperlinkTarget(const QString& instruction) {
  const QString trimmed = instruction.trimmed();
  if (!trimmed.startsWith(QStringLiteral("HYPERLINK"), Qt::CaseInsensitive)) return {};
  const qsizetype bookmark = trimmed.indexOf(QStringLiteral("\\l"));
  const qsizetype firstQuote = trimmed.indexOf(u'"');
  if (bookmark >= 0 && (firstQuote < 0 || bookmark < firstQuote)) {
    const QString anchor = quotedAfter(trimmed, bookmark);
    return anchor.isEmpty() ? QString() : QStringLiteral("#") + anchor;
  }
  return quotedAfter(trimmed, 0);
}

// Returns false at maxDepth and pushes nothing. A new field starts in its instruction phase and is
// counted in instructions_.
bool FieldStack::begin() {
  if (fields_.size() >= maxDepth) return false;
  fields_.push_back({});
  ++instructions_;
  return true;
}

// Ignored with no open field or after a field's first separate. A field that is not a hyperlink
// takes the enclosing field's link, so nested results stay linked. The code is cleared once
// parsed.
void FieldStack::separate() {
  if (fields_.empty() || !fields_.back().instruction) return;
  Field& field = fields_.back();
  field.instruction = false;
  --instructions_;
  field.link = hyperlinkTarget(field.code);
  if (field.link.isEmpty() && fields_.size() > 1) field.link = fields_[fields_.size() - 2].link;
  field.code.clear();
}

// A field ended without a separate still leaves the instruction count, so inInstruction stays
// balanced. An end with no open field is ignored.
void FieldStack::end() {
  if (fields_.empty()) return;
  if (fields_.back().instruction) --instructions_;
  fields_.pop_back();
}

void FieldStack::addInstruction(const QString& text) {
  if (fields_.empty() || !fields_.back().instruction) return;
  QString& code = fields_.back().code;
  // Appends only what fits, so the code never exceeds maxInstructionLength.
  if (code.size() < maxInstructionLength) code += text.left(maxInstructionLength - code.size());
}

}  // namespace velquin
