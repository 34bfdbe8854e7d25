// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a PDF page with a box for every character.
//
// The text is built from the page's words in the PDF library's order: each word,
// then " " when the library marks a space after it, then "\n" after the last word
// of a text line when more words follow. Every code point of a word gets its box
// (points on the displayed page, top-left origin, relative to the crop box) and
// the number of its text line; a word whose box count differs from its code-point
// count gets no boxes at all, never shifted ones. A character outside the Basic
// Multilingual Plane is 2 UTF-16 units and 1 box.
//
// boxesFor() gives, for a UTF-16 range of the text, the boxes of the characters it
// covers united per text line, in line order, empty rectangles dropped, as
// fractions of `pageSize`.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <poppler-qt6.h>
#include <vector>

#include "library/detection/Detection.h"
#include "library/documents/NormalizedRect.h"

namespace velquin {

class PdfTextLayer {
 public:
  struct Character {
    QRectF box;
    int line = 0;
    bool hasBox = false;
  };

  explicit PdfTextLayer(const Poppler::Page& page);

  const QString& text() const { return text_; }

  std::vector<NormalizedRect> boxesFor(Utf16Range range, QSizeF pageSize) const;

 private:
  void appendSeparator(QChar separator);

  QString text_;
  std::vector<Character> characters_;
  std::vector<int> characterOfUnit_;  // per UTF-16 unit: index into characters_, or -1
};

}  // namespace velquin
