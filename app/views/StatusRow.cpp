// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/StatusRow.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <limits>

#include "app/core/NotchPhase.h"
#include "app/core/Pile.h"
#include "app/core/ShellTexts.h"
#include "app/theme/ElidedText.h"
#include "app/theme/Spinner.h"
#include "app/theme/Theme.h"

namespace velquin {
namespace {

// The symbol (or spinner) is 17 px square, with an 8 px gap before the title.
constexpr qreal symbolSize = 17;
constexpr qreal symbolGap = 8;

QFont titleFont() { return designFont(15, QFont::DemiBold); }
QFont noteFont() { return designFont(12); }

}  // namespace

// Only working, failed, hovering and rejected phases have a status row; every other phase gets
// nullopt. Working has no glyph because the spinner takes its place. Hovering over an empty pile
// invites a fresh drop, and otherwise offers to add to the waiting pile.
std::optional<StatusContent> statusContent(const NotchPhase& phase, const Pile& pile) {
  using Kind = NotchPhase::Kind;
  const QColor white(Qt::white);
  switch (phase.kind()) {
    case Kind::working:
      return StatusContent{std::nullopt, white, phase.title(), phase.note()};
    case Kind::failed:
      return StatusContent{Glyph::warningFilled, orangeColor(), phase.title(), phase.note()};
    case Kind::hovering:
      if (pile.items().empty()) {
        return StatusContent{Glyph::arrowIntoDoc, white, ShellTexts::dropToRedact(), {}};
      }
      return StatusContent{Glyph::plusOnSquares, white, ShellTexts::dropToAdd(),
                           ShellTexts::waitingNote(pile.title())};
    case Kind::rejected:
      return StatusContent{Glyph::xmarkCircle, orangeColor(), ShellTexts::notSupportedYet(), {}};
    default:
      return std::nullopt;
  }
}

StatusRow::StatusRow(QWidget* parent) : QWidget(parent), spinner_(new Spinner(this)) {
  // The spinner stays hidden until working content arrives.
  spinner_->hide();
}

void StatusRow::setContent(const StatusContent& content) {
  content_ = content;
  spinner_->setVisible(working());
  // The accessible name is the title alone, or the title and note joined by a comma.
  setAccessibleName(content.note.isEmpty() ? content.title : content.title + QStringLiteral(", ") + content.note);
  // The spinner's box depends on the content as well as the size, so it is placed again here.
  resizeEvent(nullptr);
  update();
}

StatusRow::Layout StatusRow::layout() const {
  Layout result;
  const QFontMetricsF title(titleFont());
  const QFontMetricsF note(noteFont());
  const qreal lead = symbolSize + symbolGap;
  // The title is shortened in the middle to the width left after the symbol and gap, never below
  // 0.
  result.titleText = title.elidedText(content_.title, Qt::ElideMiddle, std::max<qreal>(0, width() - lead));
  const qreal lineHeight = std::max(symbolSize, title.height());
  // A working note may use any number of lines; other notes are cut to two.
  const int maxLines = working() ? std::numeric_limits<int>::max() / 2 : 2;
  if (!content_.note.isEmpty()) {
    result.noteLines = elidedLines(content_.note, noteFont(), width(), maxLines);
  }
  const qreal noteHeight = result.noteLines.size() * note.lineSpacing();
  const qreal spacing = result.noteLines.isEmpty() ? 0 : (working() ? 6 : 4);
  // The block sits at the bottom of the row. For example, with height 60, line height 20, spacing
  // 4 and two 15 px note lines, top = 60 − 54 = 6.
  const qreal top = height() - (lineHeight + spacing + noteHeight);
  const qreal lineWidth = lead + title.horizontalAdvance(result.titleText);
  // The symbol and title are centred horizontally together as one line.
  const qreal left = (width() - lineWidth) / 2;
  result.symbol = QRectF(left, top + (lineHeight - symbolSize) / 2, symbolSize, symbolSize);
  result.title = QRectF(left + lead, top, lineWidth - lead, lineHeight);
  // The note spans the full width below the title line, one lineSpacing per line.
  result.note = QRectF(0, top + lineHeight + spacing, width(), noteHeight);
  return result;
}

// Each accessor recomputes the layout from the current content and size.
QString StatusRow::shownTitle() const { return layout().titleText; }
QStringList StatusRow::shownNote() const { return layout().noteLines; }
QRectF StatusRow::titleBox() const { return layout().title; }

void StatusRow::resizeEvent(QResizeEvent*) { spinner_->setGeometry(layout().symbol.toAlignedRect()); }

void StatusRow::paintEvent(QPaintEvent*) {
  const Layout shown = layout();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (content_.glyph) {
    paintGlyph(painter, *content_.glyph, shown.symbol, content_.glyphColor);
  }
  painter.setPen(Qt::white);
  painter.setFont(titleFont());
  painter.drawText(shown.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown.titleText);
  painter.setPen(white(0.6));
  painter.setFont(noteFont());
  const qreal lineSpacing = QFontMetricsF(noteFont()).lineSpacing();
  // Each note line is drawn centred in its own band of one line spacing.
  for (int i = 0; i < shown.noteLines.size(); ++i) {
    const QRectF line(shown.note.left(), shown.note.top() + i * lineSpacing, shown.note.width(), lineSpacing);
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown.noteLines[i]);
  }
}

}  // namespace velquin
