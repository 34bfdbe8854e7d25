// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/views/LineText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace velquin {

LineText::LineText(QFont font, QColor color, Qt::TextElideMode elideMode, QWidget* parent)
    : QWidget(parent), color_(std::move(color)), elideMode_(elideMode) {
  // The font goes through QWidget::setFont, so font() and the metrics used for sizing and elision
  // follow it. The fixed vertical policy keeps the widget one line tall.
  setFont(font);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LineText::setText(const QString& text) {
  // Equal text returns early, with no geometry update and no repaint.
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text);
  // sizeHint depends on the text's width, so the layout must ask for it again.
  updateGeometry();
  update();
}

QString LineText::shownText() const {
  // Elided to the current width on every call, so a resize changes what is shown without a new
  // setText.
  return QFontMetricsF(font()).elidedText(text_, elideMode_, width());
}

QSize LineText::sizeHint() const {
  const QFontMetricsF metrics(font());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
          static_cast<int>(std::ceil(metrics.height()))};
}

// A minimum width of zero lets layouts shrink the line to nothing; elision decides what is left of
// it.
QSize LineText::minimumSizeHint() const { return {0, sizeHint().height()}; }

void LineText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(color_);
  painter.setFont(font());
  painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

}  // namespace velquin
