// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/review/TextMarks.h"

#include <algorithm>

namespace velquin {

namespace {
// A tab is one UTF-16 unit and the column mark is five, so each replaced tab moves everything
// after it by 4.
constexpr qsizetype kTabGrowth = 4;

// Counts the tab offsets strictly below offset; tabs is ascending because buildLayout pushes
// offsets in order. With tabs {3, 8}, offset 8 gives 1, so a position on a tab lands on the start
// of its mark.
qsizetype tabsBelow(const std::vector<qsizetype>& tabs, qsizetype offset) {
  return std::lower_bound(tabs.begin(), tabs.end(), offset) - tabs.begin();
}
}  // namespace

std::vector<std::pair<qsizetype, qsizetype>> TextLayout::columnMarks() const {
  std::vector<std::pair<qsizetype, qsizetype>> marks;
  marks.reserve(tabs.size());
  for (std::size_t index = 0; index < tabs.size(); ++index) {
    // The tab with index i has i earlier tabs, each adding 4: tabs {3, 8} give marks at 3 and 12,
    // each 5 units long.
    marks.emplace_back(tabs[index] + kTabGrowth * static_cast<qsizetype>(index), kColumnMark.size());
  }
  return marks;
}

TextLayout buildLayout(const QString& text, bool isSpreadsheet) {
  // Non-spreadsheet text passes through unchanged with an empty tab list, so finding ranges need
  // no shift.
  if (!isSpreadsheet) return {text, {}};
  TextLayout layout;
  layout.text.reserve(text.size());
  qsizetype pieceStart = 0;
  for (qsizetype offset = 0; offset < text.size(); ++offset) {
    if (text[offset] != QChar('\t')) continue;
    layout.text += QStringView(text).mid(pieceStart, offset - pieceStart);
    layout.text += kColumnMark;
    layout.tabs.push_back(offset);
    pieceStart = offset + 1;
  }
  layout.text += QStringView(text).mid(pieceStart);
  return layout;
}

MarkPlan markPlan(const AnalyzedPage& page, qsizetype limit, bool isSpreadsheet,
                  const std::function<bool(const Finding&)>& isSelected) {
  const qsizetype length = page.text.size();
  const qsizetype cut = std::min(limit, length);
  MarkPlan plan;
  // The layout is built from the cut text only, so tabs lists no tab at or beyond the cut.
  plan.layout = buildLayout(page.text.left(cut), isSpreadsheet);
  const auto& tabs = plan.layout.tabs;
  for (const Finding& finding : page.findings) {
    const qsizetype start = finding.detection.utf16Range.lowerBound;
    const qsizetype end = finding.detection.utf16Range.upperBound;
    if (end > cut) continue;
    const qsizetype shownStart = start + kTabGrowth * tabsBelow(tabs, start);
    // With tabs {3, 8}, a finding over 10..14 has two tabs below each end and is marked at 18..22.
    const qsizetype shownEnd = end + kTabGrowth * tabsBelow(tabs, end);
    // A negative, reversed or overlong shifted range is skipped rather than marked out of bounds.
    if (shownStart < 0 || shownStart > shownEnd || shownEnd > plan.layout.text.size()) continue;
    plan.marks.push_back({shownStart, shownEnd, isSelected(finding)});
  }
  if (cut < length) {
    // limit / 1000 is integer division, so a limit of 50,500 reads as "50k".
    plan.note = QStringLiteral("\n\n\u2026 preview shows the first %1k characters").arg(limit / 1000);
  }
  return plan;
}

QString displayText(const QString& text) {
  QString shown = text;
  // Stops one unit before the end, since a CR needs a following LF; only the CR is replaced, so
  // the length and every offset stay the same.
  for (qsizetype offset = 0; offset + 1 < shown.size(); ++offset) {
    if (shown[offset] == QChar('\r') && shown[offset + 1] == QChar('\n')) shown[offset] = QChar(' ');
  }
  return shown;
}

}  // namespace velquin
