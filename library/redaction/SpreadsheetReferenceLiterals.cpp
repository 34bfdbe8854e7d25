// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetReferenceLiterals.h"

#include <QRegularExpression>

#include <algorithm>

namespace velquin::Spreadsheet {

SheetNameRanges sheetNamesInLiterals(const FormulaCellText& read, const std::vector<QString>& sheets) {
  static const QRegularExpression reference(
      QStringLiteral("^#?(?:'((?:[^']|'')+)'|([\\p{L}_][\\p{L}\\p{N}_.]*))!"));
  SheetNameRanges names;
  for (const Utf16Range& piece : read.literals.pieces) {
    const QString literal = read.literals.visible.mid(piece.lowerBound, piece.length());
    const auto match = reference.match(literal);
    if (!match.hasMatch()) continue;
    const int group = match.capturedStart(1) >= 0 ? 1 : 2;
    QString name = match.captured(group);
    if (group == 1) name.replace(QStringLiteral("''"), QStringLiteral("'"));
    if (std::find(sheets.begin(), sheets.end(), name) == sheets.end()) continue;
    const std::int64_t start = read.literalsAt + piece.lowerBound + match.capturedStart(group);
    names.push_back({{start, start + match.capturedLength(group)}, name});
  }
  return names;
}

void takeOutSheetNames(std::vector<Redactor::Span>& spans, const SheetNameRanges& names, std::set<QString>& rename) {
  std::erase_if(spans, [&](const Redactor::Span& span) {
    for (const auto& [range, name] : names) {
      if (span.range.lowerBound >= range.lowerBound && span.range.upperBound <= range.upperBound) {
        rename.insert(name);
        return true;
      }
    }
    return false;
  });
}

}  // namespace velquin::Spreadsheet
