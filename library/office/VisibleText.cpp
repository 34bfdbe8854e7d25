// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/VisibleText.h"

namespace velquin {

namespace {

bool isColourCodeCharacter(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f') || c == u'+' ||
         c == u'-' || c == u'S' || c == u's';
}

// Shows the source character at `at` as `c`, after a pending section break.
void show(VisibleText& text, qsizetype at, QChar c, bool& sectionBreak) {
  if (sectionBreak && !text.visible.isEmpty()) text.visible.append(u'\t');
  sectionBreak = false;
  text.shownAt[static_cast<std::size_t>(at)] = text.visible.size();
  text.visible.append(c);
}

}  // namespace

VisibleText headerFooterText(const QString& source) {
  VisibleText text{source, {}, std::vector<qsizetype>(static_cast<std::size_t>(source.size()), -1), u'&', {}};
  bool sectionBreak = false;
  qsizetype i = 0;
  while (i < source.size()) {
    if (source[i] != u'&') {
      show(text, i, source[i], sectionBreak);
      ++i;
      continue;
    }
    if (i + 1 >= source.size()) break;
    const QChar code = source[i + 1];
    if (code == u'&') {
      show(text, i, u'&', sectionBreak);
      text.shownAt[static_cast<std::size_t>(i + 1)] = text.shownAt[static_cast<std::size_t>(i)];
      i += 2;
    } else if (code == u'"') {
      const qsizetype close = source.indexOf(u'"', i + 2);
      i = close < 0 ? source.size() : close + 1;
    } else if (code.isDigit()) {
      i += 1;
      while (i < source.size() && source[i].isDigit()) ++i;
    } else if (code == u'K' || code == u'k') {
      i += 2;
      for (int taken = 0; taken < 6 && i < source.size() && isColourCodeCharacter(source[i]); ++taken) ++i;
    } else {
      const QChar upper = code.toUpper();
      if (upper == u'L' || upper == u'C' || upper == u'R') sectionBreak = true;
      i += 2;
    }
  }
  return text;
}

VisibleText plainVisibleText(const QString& text) {
  std::vector<qsizetype> shownAt(static_cast<std::size_t>(text.size()));
  for (std::size_t i = 0; i < shownAt.size(); ++i) shownAt[i] = static_cast<qsizetype>(i);
  return {text, text, std::move(shownAt), QChar(), {}};
}

QString VisibleText::replaced(const std::vector<Replacement>& replacements) const {
  QString result;
  result.reserve(source.size());
  std::size_t next = 0;  // the first replacement not yet over
  std::vector<bool> written(replacements.size(), false);
  for (qsizetype i = 0; i < source.size(); ++i) {
    const qsizetype at = shownAt[static_cast<std::size_t>(i)];
    if (at < 0) {
      result.append(source[i]);
      continue;
    }
    while (next < replacements.size() && replacements[next].range.upperBound <= at) ++next;
    if (next == replacements.size() || at < replacements[next].range.lowerBound) {
      result.append(source[i]);
      continue;
    }
    if (!written[next]) {
      written[next] = true;
      QString escaped = replacements[next].text;
      escaped.replace(doubled, QString(2, doubled));
      result.append(escaped);
    }
  }
  return result;
}

}  // namespace velquin
