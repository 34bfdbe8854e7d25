// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ocr/MisreadLines.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>
#include <utility>

#include "library/detection/ContextWords.h"
#include "library/detection/NameData.h"
#include "library/detection/TextFolding.h"

namespace velquin::MisreadLines {

namespace {

// The labels that start lines of forms and settings screens beside a value.
const QStringList& lineLabels() {
  // lostFirstLetter tries these in this order, each with its first letter dropped, and the first
  // match wins; the comparison is case-sensitive.
  static const QStringList labels{"IMEI", "IBAN", "Codice", "Intestatario", "Indirizzo", "Importo"};
  return labels;
}

// How the first languages read an accented letter they lack, and the plain
// letter that the name tables fold it to.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 4> kAccentLookAlikes{{
    {u"d", u"a"},
    {u"g", u"c"},
    {u"fi", u"n"},
    {u"f", u"n"},
}};

std::u16string_view viewOf(const QString& text) {
  // The view shares the string's UTF-16 buffer, so it is valid only while `text` lives unchanged.
  return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size())};
}

bool isKnownName(const QString& word) { return NameData::shared().isKnownName(viewOf(word)); }

// The words of a line: runs of letters and marks.
QStringList wordsOf(const QString& line) {
  QStringList words;
  QString word;
  for (const QChar c : line) {
    if (c.isLetter() || c.isMark()) {
      word += c;
    } else {
      if (!word.isEmpty()) words << word;
      word.clear();
      // A mark such as a comma or digit leaves an empty entry, so the words either side are not
      // neighbours: "Ana, Rossi" gives "Ana", "", "Rossi", and mayHoldMisreadName sees no pair
      // there.
      if (!c.isSpace()) words << QString();
    }
  }
  if (!word.isEmpty()) words << word;
  return words;
}

bool isCapitalised(const QString& word) {
  // "Jodo" passes; "IBAN", "J" and "McKay" fail, since every letter after the first must be
  // lowercase or a mark.
  if (word.size() < 2 || !word[0].isUpper()) return false;
  for (qsizetype k = 1; k < word.size(); ++k) {
    if (!word[k].isLower() && !word[k].isMark()) return false;
  }
  return true;
}

// Whether `word` is a known name once one look-alike of an accented letter in it
// is put back.
bool isNameWithLookAlike(const QString& word) {
  for (const auto& [misread, plain] : kAccentLookAlikes) {
    const QString from = QString::fromUtf16(misread);
    // The search starts at 1, so the first letter is never replaced; each occurrence is tried
    // alone, and "fi" comes before "f", so "Nufiez" tries "Nunez" before "Nuniez".
    for (qsizetype at = word.indexOf(from, 1); at >= 0; at = word.indexOf(from, at + 1)) {
      QString repaired = word;
      repaired.replace(at, from.size(), QString::fromUtf16(plain));
      if (isKnownName(repaired)) return true;
    }
  }
  return false;
}

// Whether `a` becomes `b` by at most `most` insertions, deletions and
// substitutions (Levenshtein distance).
bool withinEdits(const std::u16string& a, const std::u16string& b, int most) {
  // The difference in length is a lower bound on the distance, so a larger one ends the check at
  // once.
  if (std::abs(static_cast<int>(a.size()) - static_cast<int>(b.size())) > most) return false;
  std::vector<int> previous(b.size() + 1);
  std::vector<int> current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Each cell is the cheapest of a deletion, an insertion and a substitution. Only two rows
      // are kept, and after the swap `previous` holds the row just filled; "frangois" against
      // "francois" ends at 1.
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    }
    std::swap(previous, current);
  }
  return previous[b.size()] <= most;
}

QStringList lettersOnly(const QString& line) {
  QStringList words = wordsOf(line);
  words.removeAll(QString());
  return words;
}

}  // namespace

bool readsAlike(const QString& first, const QString& second) {
  const QStringList a = lettersOnly(first);
  const QStringList b = lettersOnly(second);
  // Words are paired by position, with punctuation and digits dropped by lettersOnly; a different
  // word count fails at once.
  if (a.size() != b.size()) return false;
  for (qsizetype k = 0; k < a.size(); ++k) {
    if (!withinEdits(foldedKey(viewOf(a[k])), foldedKey(viewOf(b[k])), kMostLetterEdits)) return false;
  }
  return true;
}

bool mayHoldMisreadName(const QString& line) {
  const QStringList words = wordsOf(line);
  for (qsizetype k = 0; k < words.size(); ++k) {
    if (!isCapitalised(words[k])) continue;
    const bool known = isKnownName(words[k]);
    if (!known && isNameWithLookAlike(words[k])) return true;
    if (k + 1 < words.size() && isCapitalised(words[k + 1])) {
      const bool nextKnown = isKnownName(words[k + 1]);
      const QString& unknown = known ? words[k + 1] : words[k];
      // Only a pair in which exactly one word is known counts, and only when the unknown one has
      // no context role: two known names, or a name beside a context word, do not.
      if (known != nextKnown && contextRoles(viewOf(unknown)) == 0) return true;
    }
  }
  return false;
}

int knownNames(const QString& line) {
  int known = 0;
  for (const QString& word : wordsOf(line)) {
    // A known word counts each time it appears.
    if (isCapitalised(word) && isKnownName(word)) ++known;
  }
  return known;
}

bool startsWithLabel(const QString& line, const QString& label) {
  // "IBAN: 12" and "IBAN" alone match; "IBANK" does not, because the character after the label
  // must not be a letter or digit.
  return line.startsWith(label) && (line.size() == label.size() || !line[label.size()].isLetterOrNumber());
}

std::optional<QString> lostFirstLetter(const QString& line) {
  for (const QString& label : lineLabels()) {
    // label.mid(1) drops the first letter, so "MEI 3512" gives "IMEI"; the whole label is
    // returned.
    if (startsWithLabel(line, label.mid(1))) return label;
  }
  return std::nullopt;
}

}  // namespace velquin::MisreadLines
