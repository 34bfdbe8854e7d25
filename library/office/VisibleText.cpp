// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/office/VisibleText.h"

#include <QUrl>

namespace velquin {

namespace {

// Accepts hex digits plus "+", "-" and "S" in either case, so both "&KFF0000" and "&K04+000" are
// taken whole as colour codes.
bool isColourCodeCharacter(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f') || c == u'+' ||
         c == u'-' || c == u'S' || c == u's';
}

// Shows the source character at `at` as `c`, after a pending section break.
void show(VisibleText& text, qsizetype at, QChar c, bool& sectionBreak) {
  // The tab is written only when a shown character follows a section code and something is already
  // visible, so a leading section code or several section codes in a row add at most one tab.
  if (sectionBreak && !text.visible.isEmpty()) text.visible.append(u'\t');
  sectionBreak = false;
  // The mapping is taken after any pending tab, so the tab belongs to no source character and a
  // replacement never writes over it.
  text.shownAt[static_cast<std::size_t>(at)] = text.visible.size();
  text.visible.append(c);
}

}  // namespace

VisibleText headerFooterText(const QString& source) {
  // Every source character starts as code (-1) and only show() marks it as shown; "&" is the
  // character this code escapes by doubling.
  VisibleText text{source, {}, std::vector<qsizetype>(static_cast<std::size_t>(source.size()), -1), u'&', {}};
  bool sectionBreak = false;
  qsizetype i = 0;
  while (i < source.size()) {
    if (source[i] != u'&') {
      show(text, i, source[i], sectionBreak);
      ++i;
      continue;
    }
    // A lone "&" at the end of the source shows nothing.
    if (i + 1 >= source.size()) break;
    const QChar code = source[i + 1];
    if (code == u'&') {
      show(text, i, u'&', sectionBreak);
      // Both characters of "&&" map to the same visible "&", so replaced() writes one replacement
      // for the pair, or copies both characters when no range covers it.
      text.shownAt[static_cast<std::size_t>(i + 1)] = text.shownAt[static_cast<std::size_t>(i)];
      i += 2;
    } else if (code == u'"') {
      // A font name runs to the next quote; an unclosed quote hides the rest of the source.
      const qsizetype close = source.indexOf(u'"', i + 2);
      i = close < 0 ? source.size() : close + 1;
    } else if (code.isDigit()) {
      // For "&12", i moves to the "1" and the loop skips every digit after it.
      i += 1;
      while (i < source.size() && source[i].isDigit()) ++i;
    } else if (code == u'K' || code == u'k') {
      i += 2;
      // At most six colour characters are taken, so in "&KFF0000AB" the "AB" is shown.
      for (int taken = 0; taken < 6 && i < source.size() && isColourCodeCharacter(source[i]); ++taken) ++i;
    } else {
      const QChar upper = code.toUpper();
      // Every other code is two characters wide; only L, C and R, in either case, start a new
      // section.
      if (upper == u'L' || upper == u'C' || upper == u'R') sectionBreak = true;
      i += 2;
    }
  }
  return text;
}

namespace {

int hexValue(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  return -1;
}

// Needs two characters after the "%", so a "%" in one of the last two places is never an escape.
bool isEscape(const QString& source, qsizetype at) {
  return at + 2 < source.size() && source[at] == u'%' && hexValue(source[at + 1]) >= 0 &&
         hexValue(source[at + 2]) >= 0;
}

// The bytes of one UTF-8 sequence its lead byte announces; 0 for no lead byte.
int sequenceLength(unsigned char lead) {
  // Continuation bytes 0x80 to 0xBF and the bytes 0xC0, 0xC1 and 0xF5 and above give 0, and such
  // an escape shows itself.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

VisibleText linkText(const QString& source) {
  VisibleText text{source, {}, std::vector<qsizetype>(static_cast<std::size_t>(source.size()), -1), QChar(), {}, true};
  qsizetype i = 0;
  while (i < source.size()) {
    if (isEscape(source, i)) {
      const auto lead = static_cast<unsigned char>(hexValue(source[i + 1]) * 16 + hexValue(source[i + 2]));
      const int length = sequenceLength(lead);
      QByteArray bytes;
      // Stops at the first character that is not an escape, which leaves bytes shorter than
      // length.
      for (int k = 0; k < length && isEscape(source, i + 3 * k); ++k) {
        bytes.append(static_cast<char>(hexValue(source[i + 3 * k + 1]) * 16 + hexValue(source[i + 3 * k + 2])));
      }
      const QString decoded = QString::fromUtf8(bytes);
      // Only a complete, valid sequence is decoded: "%40" gives "@" and "%C3%A9" gives "é", while
      // "%C3" alone shows its three characters one at a time.
      if (length > 0 && bytes.size() == length && !decoded.contains(QChar::ReplacementCharacter)) {
        // All escapes of one character map to the first visible index of what they decode to, so a
        // replacement covering it is written at its first "%".
        for (qsizetype k = 0; k < 3 * length; ++k) text.shownAt[static_cast<std::size_t>(i + k)] = text.visible.size();
        text.visible.append(decoded);
        i += 3 * length;
        continue;
      }
    }
    text.shownAt[static_cast<std::size_t>(i)] = text.visible.size();
    text.visible.append(source[i]);
    ++i;
  }
  return text;
}

VisibleText plainVisibleText(const QString& text) {
  std::vector<qsizetype> shownAt(static_cast<std::size_t>(text.size()));
  for (std::size_t i = 0; i < shownAt.size(); ++i) shownAt[i] = static_cast<qsizetype>(i);
  // Same source and visible text with an identity mapping; nothing is doubled and nothing is
  // percent-encoded.
  return {text, text, std::move(shownAt), QChar(), {}};
}

QString VisibleText::replaced(const std::vector<Replacement>& replacements) const {
  QString result;
  result.reserve(source.size());
  std::size_t next = 0;  // the first replacement not yet over
  std::vector<bool> written(replacements.size(), false);
  for (qsizetype i = 0; i < source.size(); ++i) {
    // Code characters (-1) are always copied, so the string keeps its codes.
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
    // Only the first source character inside a range writes the replacement; the others in it are
    // dropped, and a range no source character shows into writes nothing.
    if (!written[next]) {
      written[next] = true;
      QString escaped = replacements[next].text;
      if (percentEncoded) {
        // Only unreserved characters stay unencoded, so "[IBAN]" becomes "%5BIBAN%5D".
        escaped = QString::fromLatin1(QUrl::toPercentEncoding(escaped));
      } else {
        escaped.replace(doubled, QString(2, doubled));
      }
      result.append(escaped);
    }
  }
  return result;
}

}  // namespace velquin
