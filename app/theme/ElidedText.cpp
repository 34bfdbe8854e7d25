// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme/ElidedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace velquin {

namespace {

// Lays the text out in lines no wider than `width` and returns each line's characters; the caller
// counts them to decide whether the text fits.
QStringList wrapped(const QString& text, const QFont& font, qreal width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // Trimmed, so the space a line broke at shows at neither end.
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

// Drops `removed` characters from the middle and puts one ellipsis there, with the odd extra
// character kept on the left: 10 characters with 3 removed keep 4 on the left and 3 on the right.
QString withoutMiddle(const QString& text, qsizetype removed) {
  const qsizetype kept = text.size() - removed;
  return text.left(kept - kept / 2) + QChar(0x2026) + text.right(kept / 2);
}

}  // namespace

QStringList elidedLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  if (width <= 0 || maxLines < 1) return {};
  if (maxLines == 1) {
    // A single line needs no wrapping, so Qt's own middle elision is used across the full width.
    return {QFontMetricsF(font).elidedText(text, Qt::ElideMiddle, width)};
  }
  QStringList lines = wrapped(text, font, width);
  if (lines.size() <= maxLines) return lines;
  // Binary search for the fewest removed characters whose shortened text wraps into maxLines; the
  // upper bound removes every character and leaves only the ellipsis. It relies on the line count
  // not growing as more characters go.
  qsizetype fewest = 1;
  qsizetype most = text.size();
  while (fewest < most) {
    const qsizetype removed = (fewest + most) / 2;
    if (wrapped(withoutMiddle(text, removed), font, width).size() <= maxLines) most = removed;
    else fewest = removed + 1;
  }
  return wrapped(withoutMiddle(text, most), font, width);
}

ElidedText::ElidedText(QFont font, QColor color, int maxLines, QWidget* parent)
    : QWidget(parent), color_(color), maxLines_(maxLines) {
  setFont(font);
  // A fixed height would cap the wrapped text at the one-line size hint.
  QSizePolicy policy(QSizePolicy::Ignored, maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  // Height-for-width is turned on only for multi-line text, matching hasHeightForWidth.
  policy.setHeightForWidth(maxLines > 1);
  setSizePolicy(policy);
}

void ElidedText::setText(const QString& text) {
  // Unchanged text returns early and skips a relayout and a repaint.
  if (text_ == text) return;
  text_ = text;
  // The size hint and heightForWidth both depend on the text, so the layout has to ask again.
  updateGeometry();
  update();
}

void ElidedText::setColor(const QColor& color) {
  color_ = color;
  update();
}

QStringList ElidedText::lines() const { return elidedLines(text_, font(), width(), maxLines_); }

QSize ElidedText::sizeHint() const {
  const QFontMetricsF metrics(font());
  // The hint is the unwrapped text on one line; the horizontal policy is Ignored, so the layout
  // decides the width.
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height()))};
}

// A zero minimum width lets the widget shrink freely; elision absorbs the lost space.
QSize ElidedText::minimumSizeHint() const { return {0, sizeHint().height()}; }

int ElidedText::heightForWidth(int width) const {
  // At least one line, so empty text still keeps one line's height: 3 lines at a line spacing of
  // 16.5 give ceil(49.5) = 50.
  const auto count = std::max<qsizetype>(1, elidedLines(text_, font(), width, maxLines_).size());
  return static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing() * static_cast<qreal>(count)));
}

void ElidedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(color_);
  painter.setFont(font());
  const QFontMetricsF metrics(font());
  // The first baseline sits at the ascent, so the top of the first line meets y = 0.
  qreal y = metrics.ascent();
  for (const QString& line : lines()) {
    painter.drawText(QPointF(0, y), line);
    y += metrics.lineSpacing();
  }
}

}  // namespace velquin
