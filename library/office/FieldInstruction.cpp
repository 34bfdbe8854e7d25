// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/FieldInstruction.h"

namespace velquin {

namespace {

QString quotedAfter(const QString& text, qsizetype from) {
  const qsizetype open = text.indexOf(u'"', from);
  if (open < 0) return {};
  const qsizetype close = text.indexOf(u'"', open + 1);
  if (close < 0) return {};
  return text.mid(open + 1, close - open - 1);
}

}  // namespace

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

}  // namespace velquin
