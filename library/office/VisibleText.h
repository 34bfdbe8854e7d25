// SPDX-License-Identifier: GPL-3.0-or-later
// The text a coded string shows, and the way back from it to the string.
//
// Two codes are read:
// - headerFooterText(): a sheet header or footer (ECMA-376 Part 1, 18.3.1.39). "&&"
//   shows "&"; the section codes "&L", "&C" and "&R" show a "\t" between sections
//   that show text; fonts ("&\"Arial,Bold\""), sizes ("&12"), colours
//   ("&KFF0000", "&K04+000") and every other "&" code (page, date, file, formatting)
//   show nothing.
// - formulaLiterals() (FormulaLiterals.h): the string literals of a cell formula.
// - linkText(): a link target (URI). Each run of "%XX" escapes that decodes as
//   UTF-8 shows the characters it encodes, every escape of a character showing it;
//   an escape that does not decode, and every other character, shows itself.
//
// replaced() writes the source again with each range of the visible text replaced:
// the first source character a range shows gives way to its replacement (escaped for
// the code: "&" doubled in headers, the quote doubled in formulas), the others are
// dropped, and every code character is kept, so the string keeps its codes and stays
// valid; in a link target the replacement is percent-encoded (only unreserved
// characters stay), so a placeholder such as "[IBAN]" makes no invalid URI. Ranges must be sorted and must not overlap.
#pragma once

#include <QString>

#include <vector>

#include "library/detection/Detection.h"

namespace velquin {

struct VisibleText {
  struct Replacement {
    Utf16Range range;
    QString text;
  };

  QString source;
  QString visible;
  // Per source character: the visible index it shows, or -1 for code.
  std::vector<qsizetype> shownAt;
  QChar doubled;  // the character escaped by doubling in this code
  // Formulas only: the visible range of each group of literals the formula joins
  // (a literal alone is a group), in source order.
  std::vector<Utf16Range> pieces;
  bool percentEncoded = false;

  QString replaced(const std::vector<Replacement>& replacements) const;
};

VisibleText headerFooterText(const QString& source);
VisibleText linkText(const QString& source);
// A text without code: every character shows itself.
VisibleText plainVisibleText(const QString& text);

}  // namespace velquin
