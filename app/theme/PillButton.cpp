// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/theme/PillButton.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/theme/Theme.h"

namespace velquin {

PillButton::PillButton(const QString& text, PillButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setCompact(bool compact) {
  if (style_.compact == compact) return;
  style_.compact = compact;
  updateGeometry();
  update();
}

QFont PillButton::labelFont() const { return designFont(style_.compact ? 12 : 13, QFont::DemiBold); }

qreal PillButton::drawnOpacity() const {
  if (!isEnabled()) return 0.4;
  return isDown() ? 0.8 : 1.0;
}

QSize PillButton::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  const qreal padding = style_.compact ? 12 : 18;
  const qreal minimumHeight = style_.compact ? 26 : 30;
  const QRectF label = metrics.boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignCenter, text());
  const qreal width = std::max(label.width(), metrics.horizontalAdvance(text())) + 2 * padding;
  const qreal height = std::max(minimumHeight, label.height());
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void PillButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setOpacity(drawnOpacity());
  painter.fillPath(roundedRect(QRectF(rect()), 8), style_.prominent ? accentColor() : white(0.14));
  painter.setFont(labelFont());
  painter.setPen(style_.prominent ? inkColor() : QColor(Qt::white));
  painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

void PillButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

}  // namespace velquin
