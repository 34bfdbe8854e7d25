// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/redaction/FormulaRewrite.h"

#include "library/office/FormulaLiterals.h"

namespace velquin::Spreadsheet {

namespace {

// Besides letters and digits, ".", "\", "?" and "_" continue a name, so "Sheet.Total" is read as
// one name.
bool isNameCharacter(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'?';
}

// The index after the quoted run starting at `at` (the quote `quote`, doubled inside).
qsizetype skipQuoted(const QString& formula, qsizetype at, QChar quote) {
  // A doubled quote is stepped over as one character, e.g. in "a""b"x starting at 0 the scan
  // returns 6, the index after the closing quote.
  for (++at; at < formula.size(); ++at) {
    if (formula[at] != quote) continue;
    if (at + 1 < formula.size() && formula[at + 1] == quote) {
      ++at;
      continue;
    }
    return at + 1;
  }
  // For an unclosed run this is formula.size(), so the rest of the formula counts as quoted.
  return at;
}

// Each "'" is dropped and the character after it kept as it is, e.g. a'#b becomes a#b; a "'" at
// the very end is kept.
QString unescapedColumn(const QString& text) {
  QString name;
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (text[at] == u'\'' && at + 1 < text.size()) ++at;
    name += text[at];
  }
  return name;
}

// The bracketed reference with its innermost names renamed.
QString renamedInBrackets(const QString& reference, const std::map<QString, QString>& renames) {
  // Escaped characters are copied in pairs, so an escaped "[" or "]" never opens or closes a
  // reference.
  QString out;
  qsizetype at = 0;
  while (at < reference.size()) {
    const QChar c = reference[at];
    if (c == u'\'') {
      out += reference.mid(at, 2);
      at += 2;
      continue;
    }
    if (c != u'[') {
      out += c;
      ++at;
      continue;
    }
    // Scans to the first unescaped "]"; an unescaped "[" before it means this bracket holds others
    // and is not innermost.
    qsizetype end = at + 1;
    bool innermost = true;
    for (; end < reference.size(); ++end) {
      if (reference[end] == u'\'') {
        ++end;
      } else if (reference[end] == u']') {
        break;
      } else if (reference[end] == u'[') {
        innermost = false;
      }
    }
    // Only the "[" is copied here, so the loop walks into its contents: in Sales[[#This
    // Row],[Amount]] the outer bracket is copied and the inner ones are visited one by one.
    if (!innermost || end >= reference.size()) {
      out += c;
      ++at;
      continue;
    }
    const QString text = reference.mid(at + 1, end - at - 1);
    QString name = unescapedColumn(text);
    QString thisRow;
    // The "@" of this row is split off only when the name with it is not itself a key, e.g.
    // [@Amount] with key AMOUNT becomes [@] plus the new name.
    if (!renames.contains(name.toUpper()) && name.startsWith(u'@')) {
      thisRow = QStringLiteral("@");
      name = name.mid(1);
    }
    const auto found = renames.find(name.toUpper());
    // An unmatched name keeps its original escaped text; a matched one is written with its new
    // value escaped.
    out += u'[' + (found == renames.end() ? text : thisRow + escapedColumnName(found->second)) + u']';
    at = end + 1;
  }
  return out;
}

// Walks the formula, handing every literal to `literal`, every name to `name` and
// every bracketed reference to `brackets`, and joins what they give.
QString rebuild(const QString& formula, const std::function<QString(const QString&)>& literal,
                const std::function<QString(const QString&, qsizetype start, qsizetype end)>& name,
                const std::function<QString(const QString&)>& brackets = {}) {
  QString out;
  out.reserve(formula.size());
  qsizetype at = 0;
  while (at < formula.size()) {
    const QChar c = formula[at];
    qsizetype end = at + 1;
    if (c == u'"') {
      end = skipQuoted(formula, at, u'"');
      // A literal counts as closed only if the scan ended on a quote after at least two
      // characters; otherwise the rest is copied unchanged and the walk stops.
      const bool closed = end - at >= 2 && formula[end - 1] == u'"';
      if (!closed) {
        out += formula.mid(at);
        break;
      }
      QString text = formula.mid(at + 1, end - at - 2);
      // The callback sees and returns plain text: quotes are undoubled before it and doubled again
      // after it.
      text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
      QString replaced = literal(text);
      replaced.replace(QStringLiteral("\""), QStringLiteral("\"\""));
      out += u'"' + replaced + u'"';
    } else if (c == u'\'') {
      end = skipQuoted(formula, at, u'\'');
      // Quoted sheet names are copied verbatim and never reach the name callback.
      out += formula.mid(at, end - at);
    } else if (c == u'[') {
      end = bracketedReferenceEnd(formula, at);
      out += brackets ? brackets(formula.mid(at, end - at)) : formula.mid(at, end - at);
    } else if (isNameCharacter(c)) {
      while (end < formula.size() && isNameCharacter(formula[end])) ++end;
      // The name's start and end are passed so that the callback can look at the characters around
      // it in the original formula.
      out += name(formula.mid(at, end - at), at, end);
    } else {
      // Operators, spaces and other single characters pass through untouched.
      out += c;
    }
    at = end;
  }
  return out;
}

}  // namespace

QString escapedColumnName(const QString& name) {
  QString text;
  for (const QChar c : name) {
    if (c == u'[' || c == u']' || c == u'#' || c == u'\'') text += u'\'';
    text += c;
  }
  return text;
}

QString replaceInStringLiterals(const QString& formula, const std::function<QString(const QString&)>& replace) {
  // Names are returned as they are, so only literal text can change.
  return rebuild(formula, replace, [](const QString& name, qsizetype, qsizetype) { return name; });
}

QString renameNames(const QString& formula, const std::map<QString, QString>& renames) {
  // With nothing to rename, the formula is returned without being walked.
  if (renames.empty()) return formula;
  return rebuild(
      formula, [](const QString& text) { return text; },
      [&](const QString& name, qsizetype start, qsizetype end) {
        const auto found = renames.find(name.toUpper());
        if (found == renames.end()) return name;
        // A name followed by "!" is a sheet name, as in Data!A1, and is kept.
        if (end < formula.size() && formula[end] == u'!') return name;
        // A name after "]!" belongs to another workbook, as in [1]!Rate, and is kept.
        if (start >= 2 && formula[start - 1] == u'!' && formula[start - 2] == u']') return name;
        return found->second;
      });
}

// Leaves literals and plain names as they are and rewrites only bracketed references.
QString renameColumns(const QString& formula, const std::map<QString, QString>& renames) {
  if (renames.empty()) return formula;
  return rebuild(
      formula, [](const QString& text) { return text; },
      [](const QString& name, qsizetype, qsizetype) { return name; },
      [&](const QString& reference) { return renamedInBrackets(reference, renames); });
}

}  // namespace velquin::Spreadsheet
