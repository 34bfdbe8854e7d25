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
  // A fixed policy makes layouts keep the button at exactly its sizeHint.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setCompact(bool compact) {
  // Only a real change passes; the font and padding depend on compact, so geometry and drawing are
  // both refreshed.
  if (style_.compact == compact) return;
  style_.compact = compact;
  updateGeometry();
  update();
}

QFont PillButton::labelFont() const {
  // Card styles ignore compact: quiet uses regular 13, the other card styles semibold 13, and
  // plain pills 12 or 13 depending on compact.
  if (style_.card == CardPill::quiet) return designFont(13);
  if (style_.card != CardPill::none) return designFont(13, QFont::DemiBold);
  return designFont(style_.compact ? 12 : 13, QFont::DemiBold);
}

namespace {

qreal sidePadding(const PillButtonStyle& style) {
  switch (style.card) {
    case CardPill::primary: return 14;
    case CardPill::secondary: return 12;
    case CardPill::quiet: return 8;
    case CardPill::none: break;
  }
  // Reached only for plain pills, whose padding follows compact.
  return style.compact ? 12 : 18;
}

}  // namespace

qreal PillButton::drawnOpacity() const {
  // Disabled wins over pressed; isEnabled() is also false while any ancestor is disabled.
  if (!isEnabled()) return 0.4;
  return isDown() ? 0.8 : 1.0;
}

QSize PillButton::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  const qreal padding = sidePadding(style_);
  // Measuring in a large rectangle lays the label out as drawn, line breaks included; the wider of
  // that and the plain advance is used. A 60 px label on a regular pill gives 60 + 36 = 96 px.
  const QRectF label = metrics.boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignCenter, text());
  const qreal width = std::max(label.width(), metrics.horizontalAdvance(text())) + 2 * padding;
  const qreal minimumHeight = style_.compact ? 26 : 30;
  const qreal height =
      style_.card != CardPill::none ? label.height() + 10 : std::max(minimumHeight, label.height());
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void PillButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setOpacity(drawnOpacity());
  QColor fill = style_.prominent ? accentColor() : white(0.14);
  QColor label = style_.prominent ? inkColor() : QColor(Qt::white);
  qreal radius = 8;
  if (style_.card != CardPill::none) {
    // Half the height as radius turns the ends of card pills into full half circles.
    radius = height() / 2.0;
    fill = style_.card == CardPill::primary ? QColor(Qt::white)
           : style_.card == CardPill::secondary ? white(0.16)
                                                : QColor(Qt::transparent);
    label = style_.card == CardPill::primary ? QColor(Qt::black)
            : style_.card == CardPill::quiet ? white(0.7)
                                             : QColor(Qt::white);
  }
  // Quiet card pills have a transparent fill, so painting it is skipped.
  if (fill.alpha() > 0) painter.fillPath(roundedRect(QRectF(rect()), radius), fill);
  painter.setFont(labelFont());
  painter.setPen(label);
  painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

void PillButton::changeEvent(QEvent* event) {
  // After a font or style change the layout is told to ask for sizeHint again; the base class
  // still handles the event.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

}  // namespace velquin
