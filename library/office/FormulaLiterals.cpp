// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/FormulaLiterals.h"

#include <optional>

namespace velquin {

namespace {

// An open parenthesis or array constant: the function it calls (upper case, without
// the "_xlfn." prefix of newer functions; empty for grouping and arrays), the
// argument being read, and what shows between arguments when the function joins them.
struct Call {
  // Empty for grouping parentheses and array constants, so literals inside them never take the
  // CONCATENATE, CONCAT or TEXTJOIN joins.
  QString function;
  int argument = 0;
  // Set only inside TEXTJOIN, by a literal read as its first argument; while it is unset,
  // neighbouring arguments are parted by a space.
  std::optional<QString> separator;
};

// Where a literal stands: its call (by depth and a running number, since calls at
// one depth follow each other) and argument.
struct Place {
  // Number of calls open around the literal; zero at top level.
  std::size_t depth = 0;
  // The callsAtDepth count for that depth when the literal was read, so literals in two calls that
  // follow each other at one depth differ here.
  int call = 0;
  int argument = 0;
};

bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

// Walks back from the parenthesis over letters, digits, '_' and '.', so "_xlfn.CONCAT(" gives
// "CONCAT" and a bare "(" gives an empty name.
QString functionBefore(const QString& formula, qsizetype open) {
  qsizetype start = open;
  while (start > 0 && isNameCharacter(formula[start - 1])) --start;
  QString name = formula.mid(start, open - start).toUpper();
  if (name.startsWith(u"_XLFN.")) name = name.mid(6);
  return name;
}

bool onlySpaceAround(const QString& text, QChar sign) {
  const QString trimmed = text.trimmed();
  return trimmed.size() == 1 && trimmed[0] == sign;
}


}  // namespace

// Counts brackets up and down, and a "'" skips the character after it, so an escaped bracket is
// not counted. Example: for "[a[b]]x" from 0, depth reaches 0 at index 5 and the result is 6.
qsizetype bracketedReferenceEnd(const QString& formula, qsizetype at) {
  int depth = 0;
  for (; at < formula.size(); ++at) {
    const QChar c = formula[at];
    if (c == u'\'') {
      ++at;
    } else if (c == u'[') {
      ++depth;
    } else if (c == u']' && --depth == 0) {
      return at + 1;
    }
  }
  return at;
}

VisibleText formulaLiterals(const QString& formula) {
  // Every formula index starts at -1 in shownAt and gets a visible index only while a literal's
  // characters are copied.
  VisibleText text{formula, {}, std::vector<qsizetype>(static_cast<std::size_t>(formula.size()), -1), u'"', {}};
  std::vector<Call> calls;
  // Indexed by depth; slot 0 stays 0 for top-level literals, and the vector grows when a deeper
  // call opens.
  std::vector<int> callsAtDepth{0};
  qsizetype previousEnd = -1;
  Place previous;
  qsizetype i = 0;
  while (i < formula.size()) {
    const QChar c = formula[i];
    if (c == u'[') {
      i = bracketedReferenceEnd(formula, i);
      continue;
    }
    if (c == u'\'') {
      // A doubled quote stays inside the sheet name; the loop stops on the closing quote, which
      // the ++i below steps past.
      for (++i; i < formula.size(); ++i) {
        if (formula[i] != u'\'') continue;
        if (i + 1 < formula.size() && formula[i + 1] == u'\'') {
          ++i;
          continue;
        }
        break;
      }
      ++i;
      continue;
    }
    if (c == u'(' || c == u'{') {
      calls.push_back({c == u'(' ? functionBefore(formula, i) : QString(), 0, std::nullopt});
      if (callsAtDepth.size() <= calls.size()) callsAtDepth.resize(calls.size() + 1, 0);
      ++callsAtDepth[calls.size()];
      ++i;
      continue;
    }
    if (c == u')' || c == u'}') {
      if (!calls.empty()) calls.pop_back();
      ++i;
      continue;
    }
    if (c == u',' || c == u';') {
      if (!calls.empty()) ++calls.back().argument;
      ++i;
      continue;
    }
    if (c != u'"') {
      ++i;
      continue;
    }

    // Taken before the literal is read so it can be compared with previous, the place of the
    // literal before.
    const Place place{calls.size(), callsAtDepth[calls.size()], calls.empty() ? 0 : calls.back().argument};
    bool joined = false;
    if (previousEnd >= 0) {
      const QString between = formula.mid(previousEnd, i - previousEnd);
      const bool sameCall = place.depth == previous.depth && place.call == previous.call && !calls.empty();
      // Example: CONCATENATE("a", "b") reads "a" as argument 0 and "b" as argument 1 with ", "
      // between, so the two are joined with nothing into "ab".
      const bool nextArgument = sameCall && place.argument == previous.argument + 1 &&
                                (onlySpaceAround(between, u',') || onlySpaceAround(between, u';'));
      const QString function = calls.empty() ? QString() : calls.back().function;
      // Assumed joined; only the last branch, which parts the literals by a space, clears it.
      joined = true;
      if (onlySpaceAround(between, u'&') || (nextArgument && (function == u"CONCATENATE" || function == u"CONCAT"))) {
        // joined with nothing
      } else if (nextArgument && function == u"TEXTJOIN" && previous.argument >= 2 && calls.back().separator) {
        text.visible.append(*calls.back().separator);
      } else {
        text.visible.append(u' ');
        joined = false;
      }
    }
    const qsizetype literalStart = text.visible.size();
    for (++i; i < formula.size(); ++i) {
      if (formula[i] == u'"') {
        if (i + 1 < formula.size() && formula[i + 1] == u'"') {
          // Both quotes of an escaped pair map to the one quote they show.
          text.shownAt[static_cast<std::size_t>(i)] = text.visible.size();
          text.shownAt[static_cast<std::size_t>(i + 1)] = text.visible.size();
          text.visible.append(u'"');
          ++i;
          continue;
        }
        break;
      }
      text.shownAt[static_cast<std::size_t>(i)] = text.visible.size();
      text.visible.append(formula[i]);
    }
    ++i;
    // A joined literal extends the piece of the literal before instead of starting a new one, so a
    // value split over several literals stays one piece.
    if (joined) {
      text.pieces.back().upperBound = text.visible.size();
    } else {
      text.pieces.push_back({literalStart, static_cast<std::int64_t>(text.visible.size())});
    }
    // Each literal read as TEXTJOIN's first argument sets the separator to its own visible text.
    if (!calls.empty() && calls.back().function == u"TEXTJOIN" && place.argument == 0) {
      calls.back().separator = text.visible.mid(literalStart);
    }
    previousEnd = i;
    previous = place;
  }
  return text;
}

}  // namespace velquin
