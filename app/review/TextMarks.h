// SPDX-License-Identifier: GPL-3.0-or-later
// How a text-based page is shown: the text cut to a limit, spreadsheet tabs turned
// into column marks, and where each finding is marked.
//
// buildLayout: for a spreadsheet every tab becomes the column mark "  │  " (5 UTF-16
// units for 1, so each tab shifts what follows by 4), and `tabs` lists the offsets
// of the replaced tabs in the text before replacement; other texts are unchanged.
//
// markPlan: the first min(limit, length) UTF-16 units are shown; a finding whose
// range ends after that cut is not marked, one ending exactly at it is. Ranges are
// shifted by 4 for every tab before each end. A range that does not fit the shown
// text is left unmarked. When the text was cut, the note "\n\n… preview shows the
// first Nk characters" (N = limit / 1000) follows the text.
//
// displayText: the shown text with the CR of every CRLF turned into a space, so a
// text document keeps one position per UTF-16 unit and the marks stay in place.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "library/documents/AnalyzedPage.h"

namespace velquin {

inline const QString kColumnMark = QStringLiteral("  \u2502  ");

struct TextLayout {
  QString text;
  std::vector<qsizetype> tabs;

  // Where each column mark lies in `text`, as (start, length) pairs.
  std::vector<std::pair<qsizetype, qsizetype>> columnMarks() const;

  friend bool operator==(const TextLayout&, const TextLayout&) = default;
};

struct TextMark {
  qsizetype start = 0;
  qsizetype end = 0;
  bool selected = true;

  friend bool operator==(const TextMark&, const TextMark&) = default;
};

struct MarkPlan {
  TextLayout layout;
  std::vector<TextMark> marks;
  std::optional<QString> note;
};

TextLayout buildLayout(const QString& text, bool isSpreadsheet);

MarkPlan markPlan(const AnalyzedPage& page, qsizetype limit, bool isSpreadsheet,
                  const std::function<bool(const Finding&)>& isSelected);

QString displayText(const QString& text);

}  // namespace velquin
