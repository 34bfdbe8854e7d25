// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/SpreadsheetReferenceLiterals.h"

#include <QRegularExpression>

#include <algorithm>

namespace velquin::Spreadsheet {

std::optional<std::pair<Utf16Range, QString>> sheetNameInReference(const QString& reference,
                                                                   const std::vector<QString>& sheets) {
  // Group 1 takes a quoted name with quotes doubled inside. Group 2 takes a plain name: a letter
  // or underscore, then letters, digits, underscores or dots. Either must be followed by "!". The
  // pattern is compiled once.
  static const QRegularExpression pattern(
      QStringLiteral("^#?(?:'((?:[^']|'')+)'|([\\p{L}_][\\p{L}\\p{N}_.]*))!"));
  const auto match = pattern.match(reference);
  if (!match.hasMatch()) return std::nullopt;
  // capturedStart is -1 for a group that took no part in the match.
  const int group = match.capturedStart(1) >= 0 ? 1 : 2;
  QString name = match.captured(group);
  // Example: "'Anna''s'!A1" gives the name "Anna's". The returned range still covers the name as
  // written, with its doubled quote.
  if (group == 1) name.replace(QStringLiteral("''"), QStringLiteral("'"));
  if (std::find(sheets.begin(), sheets.end(), name) == sheets.end()) return std::nullopt;
  return std::pair{Utf16Range{match.capturedStart(group), match.capturedEnd(group)}, name};
}

SheetNameRanges sheetNamesInLiterals(const FormulaCellText& read, const std::vector<QString>& sheets) {
  SheetNameRanges names;
  for (const Utf16Range& piece : read.literals.pieces) {
    const auto found =
        sheetNameInReference(read.literals.visible.mid(piece.lowerBound, piece.length()), sheets);
    if (!found) continue;
    // Moves the match from the literal's own text to the cell's text: where the literals start in
    // the cell, plus the piece's offset.
    const std::int64_t start = read.literalsAt + piece.lowerBound;
    names.push_back({{start + found->first.lowerBound, start + found->first.upperBound}, found->second});
  }
  return names;
}

void takeOutSheetNames(std::vector<Redactor::Span>& spans, const SheetNameRanges& names, std::set<QString>& rename) {
  std::erase_if(spans, [&](const Redactor::Span& span) {
    for (const auto& [range, name] : names) {
      // Only a span lying wholly inside a name's range is taken out. A span crossing its edge
      // stays and gets a placeholder.
      if (span.range.lowerBound >= range.lowerBound && span.range.upperBound <= range.upperBound) {
        rename.insert(name);
        return true;
      }
    }
    return false;
  });
}

}  // namespace velquin::Spreadsheet
