// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/CountLine.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace velquin {
namespace {

// Returns the digits at the very start of `text`. For example, "12 files" gives "12", and "files"
// gives an empty string. find_if stops at the first non-digit or at the end, so a text made only
// of digits comes back whole.
QString leadingNumber(const QString& text) {
  const auto end = std::find_if(text.begin(), text.end(), [](QChar c) { return !c.isDigit(); });
  return text.left(static_cast<qsizetype>(end - text.begin()));
}

}  // namespace

CountLine::CountLine(QFont font, QColor color, const SpringCurve& spring, QWidget* parent)
    : LineText(std::move(font), std::move(color), Qt::ElideRight, parent), roll_(spring, *this) {}

// The base stores the text, updates the geometry and schedules a repaint. The roll is then given
// only the leading digits, so a change in the words alone reaches it with the same number.
void CountLine::setText(const QString& text) {
  LineText::setText(text);
  roll_.setNumber(leadingNumber(text));
}

void CountLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(color());
  painter.setFont(font());
  const QRectF line(rect());
  const QString shown = shownText();
  const QString& number = roll_.number();
  // Draws the line plainly when no roll is running, when there is no number, or when elision cut
  // into the number. For example, "1234 files" elided to "12…" no longer starts with "1234".
  if (!roll_.isRolling() || number.isEmpty() || !shown.startsWith(number)) {
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    return;
  }
  // The words after the number are drawn shifted right by the number's advance. They stay where a
  // plain line would put them, and the number's place is left to the roll.
  const qreal numberWidth = QFontMetricsF(font()).horizontalAdvance(number);
  painter.drawText(line.adjusted(numberWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   shown.mid(number.size()));
  // The clip keeps the number rolling in from below and out upwards inside the line's rectangle.
  painter.setClipRect(line);
  // roll_ calls back with each string and vertical offset it draws; each is drawn in the line
  // moved down by that offset.
  roll_.paint(painter, line.height(), [&](const QString& rolling, qreal offset) {
    painter.drawText(line.translated(0, offset), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, rolling);
  });
}

}  // namespace velquin
