// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/pdf/PdfTextLayer.h"

#include <algorithm>
#include <map>

namespace velquin {

namespace {

// Counts code points, not UTF-16 units: a high surrogate followed by a low one counts once, so a
// letter plus one character outside the Basic Multilingual Plane (3 units) gives 2, and a lone
// surrogate counts as one.
int codePointCount(const QString& word) {
  int count = 0;
  for (qsizetype index = 0; index < word.size(); ++index) {
    if (word[index].isHighSurrogate() && index + 1 < word.size() && word[index + 1].isLowSurrogate()) ++index;
    ++count;
  }
  return count;
}

// The library pads the per-character boxes with empty rectangles past the end.
bool hasExactlyBoxes(const Poppler::TextBox& word, int count) {
  // True only when box count - 1 is real and box count is padding, so the word has exactly count
  // boxes; an empty word (count 0) is never boxed.
  return count > 0 && word.charBoundingBox(count - 1) != QRectF() && word.charBoundingBox(count) == QRectF();
}

}  // namespace

PdfTextLayer::PdfTextLayer(const Poppler::Page& page) {
  const auto words = page.textList();
  // Text-line number given to every character; it advances after each word the library marks as
  // the last of its line.
  int line = 0;
  for (std::size_t position = 0; position < words.size(); ++position) {
    const Poppler::TextBox& word = *words[position];
    const QString wordText = word.text();
    const int count = codePointCount(wordText);
    const bool boxed = hasExactlyBoxes(word, count);
    int codePoint = 0;
    for (qsizetype index = 0; index < wordText.size(); ++index) {
      const bool pair = wordText[index].isHighSurrogate() && index + 1 < wordText.size() &&
                        wordText[index + 1].isLowSurrogate();
      // Boxes are indexed by code point, so both units of a surrogate pair share one Character and
      // one box.
      characters_.push_back({boxed ? word.charBoundingBox(codePoint) : QRectF(), line, boxed});
      const int character = static_cast<int>(characters_.size()) - 1;
      text_ += wordText[index];
      characterOfUnit_.push_back(character);
      if (pair) {
        text_ += wordText[++index];
        characterOfUnit_.push_back(character);
      }
      ++codePoint;
    }
    if (word.hasSpaceAfter()) appendSeparator(u' ');
    if (word.nextWord() == nullptr) {
      // The newline goes only between lines, so the text never ends with one.
      if (position + 1 < words.size()) appendSeparator(u'\n');
      ++line;
    }
  }
}

void PdfTextLayer::appendSeparator(QChar separator) {
  text_ += separator;
  characterOfUnit_.push_back(-1);
}

std::vector<NormalizedRect> PdfTextLayer::boxesFor(Utf16Range range, QSizeF pageSize) const {
  std::vector<NormalizedRect> boxes;
  // A page without a positive size gives no boxes, which also keeps the divisions below finite.
  if (!(pageSize.width() > 0 && pageSize.height() > 0)) return boxes;
  const auto lower = static_cast<std::size_t>(std::clamp<std::int64_t>(range.lowerBound, 0, text_.size()));
  const auto upper = static_cast<std::size_t>(std::clamp<std::int64_t>(range.upperBound, 0, text_.size()));
  std::map<int, QRectF> lines;
  int previous = -1;
  for (std::size_t unit = lower; unit < upper; ++unit) {
    const int index = characterOfUnit_[unit];
    // Separators map to -1 and have no character; the second unit of a surrogate pair maps to the
    // same character as the first and is skipped.
    if (index < 0 || index == previous) continue;
    previous = index;
    const Character& character = characters_[static_cast<std::size_t>(index)];
    if (!character.hasBox) continue;
    QRectF& united = lines[character.line];
    united = united.isNull() ? character.box : united.united(character.box);
  }
  for (const auto& [line, rect] : lines) {
    if (rect.width() <= 0 || rect.height() <= 0) continue;
    // Example: a line box at x 72, width 144 on a page 612 points wide gives x 0.1176 and width
    // 0.2353.
    boxes.push_back({rect.x() / pageSize.width(), rect.y() / pageSize.height(), rect.width() / pageSize.width(),
                     rect.height() / pageSize.height()});
  }
  return boxes;
}

}  // namespace velquin
