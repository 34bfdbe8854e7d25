// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/MiddleElidedLabel.h"

#include <QResizeEvent>

namespace velquin {

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MiddleElidedLabel::setFullText(const QString& text) {
  fullText_ = text;
  setToolTip(text.toHtmlEscaped());
  elide();
}

QSize MiddleElidedLabel::minimumSizeHint() const {
  // The minimum width is four ellipsis widths, so a layout can squeeze the label far below its
  // text.
  return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4, QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

// Redone on each text change and each resize, always from fullText_, so growing the label brings
// hidden characters back.
void MiddleElidedLabel::elide() { setText(fontMetrics().elidedText(fullText_, Qt::ElideMiddle, width())); }

}  // namespace velquin
